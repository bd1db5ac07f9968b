// memory.cpp - global memory: 16-bit handles to blocks of any size.
//
// Blocks never move, so a locked pointer stays valid until the block is
// freed. A request of 2 GB or more fails as it would on the system we
// stand in for: no single block there can be that large.
#include "kernel/kstate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Block {
  void *data  = nullptr;
  DWORD size  = 0;
  UINT flags  = 0;
  int locks   = 0;
  bool in_use = false;
};

constexpr size_t kMaxHandles = 0x10000;
constexpr size_t kFirstChunk = 64;
constexpr DWORD kMaxBlock    = 0x80000000u;

// Index = handle; 0 is never used. Made on first use, so that static
// initializers elsewhere may allocate, and grown only as far as handles
// have been handed out: a program that needs a few blocks does not pay
// for a table of every 16-bit value. Entries past the end are free.
std::vector<Block> &Blocks() {
  static std::vector<Block> blocks;
  return blocks;
}
size_t g_next    = 1; // where the search for a free handle starts
int g_liveBlocks = 0;

Block *Find(HGLOBAL h) {
  if (h == 0 || h >= Blocks().size() || !Blocks()[h].in_use)
    return nullptr;
  return &Blocks()[h];
}

// Makes room for handle h, doubling the table so that growth costs
// little over many allocations. May throw std::bad_alloc.
void Reach(size_t h) {
  std::vector<Block> &blocks = Blocks();
  if (h < blocks.size())
    return;
  size_t size = blocks.empty() ? kFirstChunk : blocks.size();
  while (size <= h)
    size *= 2;
  blocks.resize(size < kMaxHandles ? size : kMaxHandles);
}

// A free handle, handed out in rotation so that a stale handle is not
// at once valid again.
HGLOBAL FreeHandle() {
  for (size_t n = 1; n < kMaxHandles; ++n) {
    size_t h = g_next;
    g_next   = g_next + 1 < kMaxHandles ? g_next + 1 : 1;
    if (h >= Blocks().size()) {
      Reach(h);
      return static_cast<HGLOBAL>(h);
    }
    if (!Blocks()[h].in_use)
      return static_cast<HGLOBAL>(h);
  }
  return 0;
}

HGLOBAL Alloc(UINT uFlags, DWORD dwBytes) {
  if (win16::kernel::TakeAllocFault())
    return 0;
  if (dwBytes >= kMaxBlock)
    return 0;
  HGLOBAL h;
  try {
    h = FreeHandle();
  } catch (const std::bad_alloc &) {
    return 0;
  }
  if (h == 0)
    return 0;
  // A block of 0 bytes still gets a pointer of its own.
  size_t n  = dwBytes ? dwBytes : 1;
  void *mem = (uFlags & GMEM_ZEROINIT) ? calloc(n, 1) : malloc(n);
  if (!mem)
    return 0;
  Block &b = Blocks()[h];
  b.data   = mem;
  b.size   = dwBytes;
  b.flags  = uFlags;
  b.locks  = 0;
  b.in_use = true;
  ++g_liveBlocks;
  return h;
}

} // namespace

namespace win16::kernel {
int GlobalBlockCount() {
  return g_liveBlocks;
}
int GlobalLockCount() {
  int n = 0;
  for (const Block &b : Blocks())
    if (b.in_use)
      n += b.locks;
  return n;
}
} // namespace win16::kernel

HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes) {
  HGLOBAL h = Alloc(uFlags, dwBytes);
  if (win16::kernel::Tracing()) {
    char line[64];
    snprintf(line, sizeof line, "GlobalAlloc 0x%04X %lu", (unsigned)uFlags,
             (unsigned long)dwBytes);
    win16::kernel::Trace(line);
  }
  return h;
}

void *GlobalLock(HGLOBAL hMem) {
  win16::kernel::Trace("GlobalLock");
  Block *b = Find(hMem);
  if (!b)
    return nullptr;
  if (b->locks < 0xFF)
    ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  win16::kernel::Trace("GlobalUnlock");
  Block *b = Find(hMem);
  if (!b || b->locks == 0)
    return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  win16::kernel::Trace("GlobalFree");
  Block *b = Find(hMem);
  if (!b)
    return hMem;
  // A locked block is freed all the same, as Windows does.
  free(b->data);
  *b = Block{};
  --g_liveBlocks;
  return 0;
}

DWORD GlobalSize(HGLOBAL hMem) {
  Block *b = Find(hMem);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
  Block *b = Find(hMem);
  if (!b)
    return GMEM_INVALID_HANDLE;
  return static_cast<UINT>(b->locks & 0xFF);
}
