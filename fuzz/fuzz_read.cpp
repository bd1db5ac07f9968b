// fuzz_read.cpp - libFuzzer target: any bytes are loaded as a BMP file
// through the real ReadDIBFile path, and nothing more: no painting, no
// conversion, so that the reader's own paths get many more inputs a
// second. Nothing may crash, leak, or leave a block, lock, file, palette
// or DC behind.
#include "fuzz_input.h"

using namespace fuzzinput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (g_inFd < 0) {
    OpenInput();
    TestGetCounts(&g_baseline);
  }
  DIBIMAGE image;
  WORD code;
  if (!LoadInput(data, size, &image, &code))
    return -1; // not added to the corpus
  if (code == DIB_OK) {
    // A loaded picture is whole: its header block holds the size the
    // pixel block has.
    LPBITMAPINFOHEADER lpbi = (LPBITMAPINFOHEADER)GlobalLock(image.hInfo);
    if (!lpbi || GlobalSize(image.hBits) != lpbi->biSizeImage ||
        lpbi->biCompression != BI_RGB)
      abort();
    GlobalUnlock(image.hInfo);
    g_Image        = image;
    g_bImageLoaded = 1;
    FreeDIB();
  }
  CheckNothingLeft();
  return 0;
}
