// fuzz_read_convert.cpp - libFuzzer target: any bytes are loaded as a BMP
// file through the real ReadDIBFile path and, when they load, painted on
// the headless screen as the preview paints them (StretchDIBits into a
// small frame) and converted to several sizes, 640 x 480 among them;
// nothing may crash, leak, or leave a block, lock, file, palette or DC
// behind.
#include "fuzz_input.h"

#include <string.h>
#include <sys/stat.h>

namespace {

using namespace fuzzinput;

char g_szOutDir[64], g_szOutPath[96];

void RemoveOutput() {
  unlink(g_szOutPath);
  rmdir(g_szOutDir);
}

void Setup() {
  OpenInput();
  // The output is a real file in a folder of its own: it is written as a
  // new file beside it and renamed into place.
  snprintf(g_szOutDir, sizeof g_szOutDir, "%s",
           access("/dev/shm", W_OK) == 0 ? "/dev/shm/vestrola-fuzz-XXXXXX"
                                         : "/tmp/vestrola-fuzz-XXXXXX");
  if (!mkdtemp(g_szOutDir))
    abort();
  snprintf(g_szOutPath, sizeof g_szOutPath, "%s/out.bmp", g_szOutDir);
  atexit(RemoveOutput);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (g_inFd < 0)
    Setup();
  DIBIMAGE image;
  WORD code;
  if (!LoadInput(data, size, &image, &code))
    return -1; // not added to the corpus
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
