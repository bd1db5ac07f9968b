// fuzz_read_convert.cpp - libFuzzer target: any bytes are loaded as a BMP
// file through the real ReadDIBFile path and, when they load, converted
// to two small sizes; nothing may crash, leak, or leave a block, lock,
// file or palette behind.
#include "dib.h"
#include "hooks.h"
#include "win16test.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int g_inFd = -1, g_outFd = -1;
char g_szInPath[64], g_szOutPath[64];
TESTCOUNTS g_baseline;

// The reader's warning would print once per short input.
int QuietMessageBox(HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

uint32_t LE(const uint8_t *p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--)
    v = (v << 8) | p[i];
  return v;
}

// Headers that ask for a pixel block of more than 64 MiB only exercise
// the allocator and the page cache; they are left out to keep every run
// within the memory limit.
bool AsksForHugeBlock(const uint8_t *data, size_t size) {
  if (size < 18)
    return false;
  uint32_t headerSize = LE(data + 14, 4);
  int64_t width, height;
  uint32_t bits;
  if (headerSize == 40 && size >= 30) {
    width  = (int32_t)LE(data + 18, 4);
    height = (int32_t)LE(data + 22, 4);
    bits   = LE(data + 28, 2);
  } else if (headerSize == 12 && size >= 26) {
    width  = (int16_t)LE(data + 18, 2);
    height = (int16_t)LE(data + 20, 2);
    bits   = LE(data + 24, 2);
  } else {
    return false;
  }
  uint32_t stride = (uint32_t)DIBRowStride((LONG)width, (WORD)bits);
  uint32_t image  = stride * (uint32_t)height;
  return image > (64u << 20);
}

void Setup() {
  g_inFd  = memfd_create("fuzz-in.bmp", 0);
  g_outFd = memfd_create("fuzz-out.bmp", 0);
  if (g_inFd < 0 || g_outFd < 0)
    abort();
  snprintf(g_szInPath, sizeof g_szInPath, "/proc/self/fd/%d", g_inFd);
  snprintf(g_szOutPath, sizeof g_szOutPath, "/proc/self/fd/%d", g_outFd);
  win16::hooks::messageBox = QuietMessageBox;
  TestGetCounts(&g_baseline);
}

void CheckNothingLeft() {
  TESTCOUNTS now;
  TestGetCounts(&now);
  if (now.globalBlocks != g_baseline.globalBlocks ||
      now.globalLocks != g_baseline.globalLocks ||
      now.openFiles != g_baseline.openFiles ||
      now.palettes != g_baseline.palettes) {
    fprintf(stderr, "left behind: %d blocks, %d locks, %d files, %d palettes\n",
            now.globalBlocks - g_baseline.globalBlocks,
            now.globalLocks - g_baseline.globalLocks,
            now.openFiles - g_baseline.openFiles,
            now.palettes - g_baseline.palettes);
    abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (g_inFd < 0)
    Setup();
  if (AsksForHugeBlock(data, size))
    return -1; // not added to the corpus

  if (ftruncate(g_inFd, 0) != 0 ||
      pwrite(g_inFd, data, size, 0) != (ssize_t)size)
    abort();

  DIBIMAGE image = {0, 0, 0};
  WORD code      = ReadDIBFile(0, g_szInPath, &image);
  if (code > DIB_ERR_MEMORY)
    abort(); // the reader has no other codes
  if (code == DIB_OK) {
    g_Image               = image;
    g_bImageLoaded        = 1;
    const LONG sizes[][2] = {{7, 5}, {33, 3}};
    for (const auto &s : sizes) {
      code = WriteScaledDIBFile(g_szOutPath, &g_Image, s[0], s[1]);
      if (code != DIB_OK && code != DIB_ERR_SIZE && code != DIB_ERR_MEMORY)
        abort();
    }
    FreeDIB();
  }
  CheckNothingLeft();
  return 0;
}
