// fuzz_input.h - what the reader's fuzz targets share: the input file the
// fuzzer's bytes are written to, the headers left out for their size, the
// quiet warning, and the check that nothing is left behind.
#pragma once

#include "dib.h"
#include "hooks.h"
#include "win16test.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzinput {

inline int g_inFd = -1;
inline char g_szInPath[64];
inline TESTCOUNTS g_baseline;

// The reader's warning would print once per short input.
inline int QuietMessageBox(HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

inline uint32_t LE(const uint8_t *p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--)
    v = (v << 8) | p[i];
  return v;
}

// Headers that ask for a pixel block of more than 64 MiB only exercise
// the allocator and the page cache; they are left out to keep every run
// within the memory limit.
inline bool AsksForHugeBlock(const uint8_t *data, size_t size) {
  if (size < 18)
    return false;
  uint32_t headerSize = LE(data + 14, 4);
  int64_t width, height;
  uint32_t bits;
  if ((headerSize == 40 || headerSize == 108 || headerSize == 124) &&
      size >= 30) {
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
  // Top-down heights count as their size; the reader refuses the rest.
  if (height < 0)
    height = -height;
  uint32_t stride = (uint32_t)DIBRowStride((LONG)width, (WORD)bits);
  uint64_t image  = (uint64_t)stride * (uint64_t)height;
  return image > (64u << 20) && image <= 0xFFFFFFFFu;
}

// The input is a file in memory, named by its descriptor.
inline void OpenInput() {
  g_inFd = memfd_create("fuzz-in.bmp", 0);
  if (g_inFd < 0)
    abort();
  snprintf(g_szInPath, sizeof g_szInPath, "/proc/self/fd/%d", g_inFd);
  win16::hooks::messageBox = QuietMessageBox;
}

// Loads the fuzzer's bytes as a file: false for a header left out for
// its size (not to be added to the corpus), else true with the reader's
// result in *code and, on DIB_OK, the picture in *image.
inline bool LoadInput(const uint8_t *data, size_t size, DIBIMAGE *image,
                      WORD *code) {
  if (AsksForHugeBlock(data, size))
    return false;
  if (ftruncate(g_inFd, 0) != 0 ||
      pwrite(g_inFd, data, size, 0) != (ssize_t)size)
    abort();
  *image = DIBIMAGE{0, 0, 0};
  *code  = ReadDIBFile(0, g_szInPath, image);
  if (*code > DIB_ERR_MEMORY && *code != DIB_ERR_SIZE)
    abort(); // the reader has no other codes
  return true;
}

inline void CheckNothingLeft() {
  TESTCOUNTS now;
  TestGetCounts(&now);
  if (now.globalBlocks != g_baseline.globalBlocks ||
      now.globalLocks != g_baseline.globalLocks ||
      now.openFiles != g_baseline.openFiles ||
      now.palettes != g_baseline.palettes || now.dcs != g_baseline.dcs ||
      now.gdiObjects != g_baseline.gdiObjects) {
    fprintf(stderr,
            "left behind: %d blocks, %d locks, %d files, %d palettes, %d DCs, "
            "%d GDI objects\n",
            now.globalBlocks - g_baseline.globalBlocks,
            now.globalLocks - g_baseline.globalLocks,
            now.openFiles - g_baseline.openFiles,
            now.palettes - g_baseline.palettes, now.dcs - g_baseline.dcs,
            now.gdiObjects - g_baseline.gdiObjects);
    abort();
  }
}

} // namespace fuzzinput
