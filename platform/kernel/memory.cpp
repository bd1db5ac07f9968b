// memory.cpp - global memory: 16-bit handles to blocks of any size.
//
// Blocks never move, so a locked pointer stays valid until the block is
// freed. A request of 2 GB or more fails as it would on the system we
// stand in for: no single block there can be that large. Blocks of a
// megabyte and more (a picture's pixels) are mappings of their own, on
// huge pages where the system has them up to a size: memory touched for
// the first time costs a fault per page, and a picture's read is mostly
// those faults.
#include "kernel/kstate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32) // Windows: from malloc
#include <sys/mman.h>
#define WIN16_BIG_BLOCKS 1
#endif

namespace {

struct Block {
  void *data    = nullptr;
  size_t mapped = 0; // length of its own mapping; 0: from malloc
  DWORD size    = 0;
  UINT flags    = 0;
  int locks     = 0;
  bool in_use   = false;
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
int g_liveLocks  = 0; // kept as locks come and go: the leak check is cheap

#ifdef WIN16_BIG_BLOCKS
constexpr size_t kBigBlock = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
// Huge pages come from free runs of 2 MB, which a virtual machine may
// have handed back to its host; hundreds of megabytes of them then cost
// more to take than small pages do, so larger blocks keep small ones.
constexpr size_t kHugeBlocks = size_t(128) << 20;
// Freed mappings kept for the next blocks that need not start zeroed: a
// batch's pictures of one size then reuse the pages already faulted in.
// Bounded, so that a freed picture does not hold much memory.
constexpr int kKeptMappings  = 2;
constexpr size_t kKeptMemory = size_t(96) << 20;

struct Mapping {
  void *data    = nullptr;
  size_t length = 0;
};
Mapping g_kept[kKeptMappings];

size_t MappedLength(size_t n) {
  return (n + kHugePage - 1) / kHugePage * kHugePage;
}

// A fresh mapping of `length` bytes (a multiple of the huge page size)
// starting on a huge page boundary, so that every part of it can be
// served by huge pages. Fresh anonymous memory reads as zero, and costs
// nothing until it is touched.
void *MapFresh(size_t length) {
  size_t span = length + kHugePage;
  void *p     = mmap(nullptr, span, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  uintptr_t base  = reinterpret_cast<uintptr_t>(p);
  uintptr_t start = (base + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
  if (start > base)
    munmap(p, start - base);
  size_t tail = span - (start - base) - length;
  if (tail)
    munmap(reinterpret_cast<void *>(start + length), tail);
  void *block = reinterpret_cast<void *>(start);
#ifdef MADV_HUGEPAGE
  if (length <= kHugeBlocks)
    madvise(block, length, MADV_HUGEPAGE); // a hint: without it, small pages
#endif
  return block;
}

// A kept mapping that fits `length` without wasting more than it holds,
// taken out of the kept ones; or null.
void *TakeKept(size_t length) {
  for (Mapping &m : g_kept) {
    if (m.data && m.length >= length && m.length <= 2 * length) {
      void *p = m.data;
      m       = Mapping{};
      return p;
    }
  }
  return nullptr;
}

void Unmap(void *data, size_t length) {
  size_t kept = 0;
  for (const Mapping &m : g_kept)
    kept += m.length;
  if (kept + length <= kKeptMemory) {
    for (Mapping &m : g_kept) {
      if (!m.data) {
        m = Mapping{data, length};
        return;
      }
    }
  }
  munmap(data, length);
}
#endif

// The memory of a new block of n bytes (n > 0), zeroed when asked; null
// when there is none. *mapped is the length of its mapping, or 0.
void *Take(size_t n, bool zero, size_t *mapped) {
  *mapped = 0;
#ifdef WIN16_BIG_BLOCKS
  if (n >= kBigBlock) {
    size_t length = MappedLength(n);
    // Only a block that need not start zeroed may have been used before.
    void *p = zero ? nullptr : TakeKept(length);
    if (!p)
      p = MapFresh(length);
    if (p)
      *mapped = length;
    return p;
  }
#endif
  return zero ? calloc(n, 1) : malloc(n);
}

void Give(void *data, size_t mapped) {
#ifdef WIN16_BIG_BLOCKS
  if (mapped) {
    Unmap(data, mapped);
    return;
  }
#endif
  (void)mapped;
  free(data);
}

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
  size_t n      = dwBytes ? dwBytes : 1;
  size_t mapped = 0;
  void *mem     = Take(n, (uFlags & GMEM_ZEROINIT) != 0, &mapped);
  if (!mem)
    return 0;
  Block &b = Blocks()[h];
  b.data   = mem;
  b.mapped = mapped;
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
  return g_liveLocks;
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
  if (b->locks < 0xFF) {
    ++b->locks;
    ++g_liveLocks;
  }
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  win16::kernel::Trace("GlobalUnlock");
  Block *b = Find(hMem);
  if (!b || b->locks == 0)
    return FALSE;
  --b->locks;
  --g_liveLocks;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  win16::kernel::Trace("GlobalFree");
  Block *b = Find(hMem);
  if (!b)
    return hMem;
  // A locked block is freed all the same, as Windows does.
  Give(b->data, b->mapped);
  g_liveLocks -= b->locks;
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
