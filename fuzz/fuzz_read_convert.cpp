// fuzz_read_convert.cpp - libFuzzer target: any bytes are loaded as a BMP
// file through the real ReadDIBFile path and, when they load, painted on
// the headless screen as the preview paints them (StretchDIBits into a
// small frame) and converted to several sizes, 640 x 480 among them;
// nothing may crash, leak, or leave a block, lock, file, palette or DC
// behind.
#include "dib.h"
#include "hooks.h"
#include "win16test.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_inFd = -1;
char g_szInPath[64], g_szOutDir[64], g_szOutPath[96];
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

void RemoveOutput() {
  unlink(g_szOutPath);
  rmdir(g_szOutDir);
}

void Setup() {
  g_inFd = memfd_create("fuzz-in.bmp", 0);
  if (g_inFd < 0)
    abort();
  snprintf(g_szInPath, sizeof g_szInPath, "/proc/self/fd/%d", g_inFd);
  // The output is a real file in a folder of its own: it is written as a
  // new file beside it and renamed into place.
  snprintf(g_szOutDir, sizeof g_szOutDir, "%s",
           access("/dev/shm", W_OK) == 0 ? "/dev/shm/vestrola-fuzz-XXXXXX"
                                         : "/tmp/vestrola-fuzz-XXXXXX");
  if (!mkdtemp(g_szOutDir))
    abort();
  snprintf(g_szOutPath, sizeof g_szOutPath, "%s/out.bmp", g_szOutDir);
  atexit(RemoveOutput);
  win16::hooks::messageBox = QuietMessageBox;
  TestUseHeadlessScreen(320, 240, TEST_TRUECOLOR);
  TestGetCounts(&g_baseline);
}

// As the preview: the palette selected and realised, the picture
// stretched into a fixed frame by the low 16 bits of its size.
void PaintPreview(const DIBIMAGE *lpImage) {
  HDC hdc = GetDC(0);
  if (!hdc)
    abort();
  HPALETTE hOldPal = SelectPalette(hdc, lpImage->hPalette, FALSE);
  RealizePalette(hdc);
  LPBITMAPINFO lpbi = (LPBITMAPINFO)GlobalLock(lpImage->hInfo);
  void *lpBits      = GlobalLock(lpImage->hBits);
  SetStretchBltMode(hdc, COLORONCOLOR);
  StretchDIBits(hdc, 8, 8, 200, 150, 0, 0, (WORD)lpbi->bmiHeader.biWidth,
                (WORD)lpbi->bmiHeader.biHeight, lpBits, lpbi, DIB_RGB_COLORS,
                SRCCOPY);
  GlobalUnlock(lpImage->hBits);
  GlobalUnlock(lpImage->hInfo);
  if (hOldPal)
    SelectPalette(hdc, hOldPal, FALSE);
  ReleaseDC(0, hdc);
}

void CheckNothingLeft() {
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
  if (code > DIB_ERR_MEMORY && code != DIB_ERR_SIZE)
    abort(); // the reader has no other codes
  if (code == DIB_OK) {
    g_Image        = image;
    g_bImageLoaded = 1;
    PaintPreview(&g_Image);
    // Every loaded picture is one the writer takes: the reader has
    // refused all others.
    const LONG sizes[][2] = {{7, 5}, {33, 3}, {640, 480}, {1, 1}};
    for (const auto &s : sizes) {
      // Each a new file: a replacement waits for the disk, which would
      // only slow the runs, whatever the input.
      unlink(g_szOutPath);
      code = WriteScaledDIBFile(g_szOutPath, &g_Image, s[0], s[1]);
      if (code != DIB_OK && code != DIB_ERR_MEMORY)
        abort();
    }
    FreeDIB();
  }
  CheckNothingLeft();
  return 0;
}
