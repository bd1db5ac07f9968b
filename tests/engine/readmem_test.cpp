// readmem_test.cpp - what a file that promises more pixels than it holds
// costs in memory: the block the header asks for is reserved, but only
// what the file fills is paid for, measured in a child process.
#include "resident.h"
#include "bmpfixture.h"

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

class ReadMemoryTest : public EngineTest {};

// A 21844 x 32767 24-bit header promises a block of 2,147,385,336 bytes.
// The warning is given and the picture loads with its size, what the
// file did not hold 0, in a few megabytes; a copy of it can be written.
TEST_F(ReadMemoryTest, MissingPixelsCostNoMemory) {
  const int32_t kWidth = 21844, kHeight = 32767;
  const uint32_t kStride = uint32_t(DIBRowStride(kWidth, 24));
  const struct {
    const char *name;
    int32_t height;
    size_t rows; // rows of 0xAB the file holds
  } cases[] = {
      {"bottom-up, no pixels", kHeight, 0},
      {"top-down, one row", -kHeight, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields s;
    s.bitCount       = 24;
    s.width          = kWidth;
    s.height         = c.height;
    s.pixels         = Bytes(c.rows * kStride, 0xAB);
    std::string path = WriteFile("big.bmp", BuildBmp(s));
    ExpectChildHoldsLittle(64 * 1024, [&] {
      DIBIMAGE img{};
      if (ReadDIBFile(0, path.c_str(), &img) != DIB_OK)
        return 1;
      const BITMAPINFOHEADER *bi =
          (const BITMAPINFOHEADER *)GlobalLock(img.hInfo);
      const BYTE *bits = (const BYTE *)GlobalLock(img.hBits);
      DWORD size       = GlobalSize(img.hBits);
      if (bi->biWidth != kWidth || bi->biHeight != kHeight ||
          size != kStride * uint32_t(kHeight))
        return 2;
      // The file's rows are the picture's top rows: the block's last.
      BYTE top = c.rows ? 0xAB : 0;
      if (bits[0] != 0 || bits[size - kStride - 1] != 0 ||
          bits[size - kStride] != top || bits[size - 1] != top)
        return 3;
      GlobalUnlock(img.hBits);
      GlobalUnlock(img.hInfo);
      if (WriteScaledDIBFile((path + ".out").c_str(), &img, 16, 8) != DIB_OK)
        return 4;
      return 0;
    });
  }
}

} // namespace
