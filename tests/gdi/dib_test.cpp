// dib_test.cpp - StretchDIBits and SetDIBitsToDevice: every bit depth,
// bottom-up rows, enlarging, shrinking, clipping, mirroring, bad headers,
// and a source rectangle outside the picture that must not be read.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <unistd.h>
#include <vector>

namespace {

// A DIB in memory: header, colour table, rows bottom-up.
struct Dib {
  // Holds 40 header bytes, then 4 bytes per table entry: 44 + 4 = 48 bytes for a one-bit picture,
  // 1064 for an eight-bit one.
  std::vector<uint8_t> info; // BITMAPINFOHEADER + table
  std::vector<uint8_t> bits;
  int stride = 0;
  const BITMAPINFO *bmi() const {
    return reinterpret_cast<const BITMAPINFO *>(info.data());
  }
  // Gives write access into info itself, so a test can change a field after MakeDib has built the
  // picture. The reference dies if info is resized.
  BITMAPINFOHEADER &hdr() {
    return *reinterpret_cast<BITMAPINFOHEADER *>(info.data());
  }
};

// The palette used for indexed pictures: index i is colour Index(i).
uint32_t IndexColor(int i) {
  // Green is the index itself, so no two indices in 0..255 share a colour. Index 2 gives red 17,
  // green 2, blue 253: 0x001102FD.
  return (uint32_t((i * 7 + 3) & 0xFF) << 16) | (uint32_t(i) << 8) |
         uint32_t(255 - i);
}

// A w x h picture whose pixel at (x, y), y counted from the top, is
// Pixel(x, y) (as an index for indexed depths, a colour for 24 bits).
Dib MakeDib(int w, int h, int bits, uint32_t (*pixel)(int, int)) {
  Dib d;
  int colors = bits <= 8 ? 1 << bits : 0;
  d.info.assign(40 + 4 * colors, 0);
  // h0 refers into d.info, so the assign that sizes the vector has to come first.
  BITMAPINFOHEADER &h0 = d.hdr();
  h0.biSize            = 40;
  h0.biWidth           = w;
  // A positive height declares bottom-up rows, which is the order the loop below stores them in.
  h0.biHeight          = h;
  h0.biPlanes          = 1;
  h0.biBitCount        = static_cast<WORD>(bits);
  for (int i = 0; i < colors; ++i) {
    uint32_t c             = IndexColor(i);
    // A table entry lies in memory as blue, green, red and a reserved byte; the reserved byte
    // stays 0 from the assign.
    d.info[40 + 4 * i + 0] = c & 0xFF;
    d.info[40 + 4 * i + 1] = (c >> 8) & 0xFF;
    d.info[40 + 4 * i + 2] = (c >> 16) & 0xFF;
  }
  // DIB rows are padded to a multiple of four bytes: three 24-bit pixels need 9 bytes and occupy
  // 12.
  d.stride = int(DibRowBytes(w, bits));
  // The zero fill matters to the 4-bit and 1-bit cases, which OR their pixels into bytes shared
  // with neighbours.
  d.bits.assign(size_t(d.stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    // Turns a row counted from the top into its stored place: with h = 3, y = 0 goes to the last
    // stored row, 2, and y = 2 to the first.
    uint8_t *row = &d.bits[size_t(h - 1 - y) * d.stride];
    for (int x = 0; x < w; ++x) {
      uint32_t v = pixel(x, y);
      switch (bits) {
      case 24:
        row[3 * x]     = v & 0xFF;
        row[3 * x + 1] = (v >> 8) & 0xFF;
        row[3 * x + 2] = (v >> 16) & 0xFF;
        break;
      case 8:
        row[x] = uint8_t(v);
        break;
      case 4:
        // The left pixel of a pair sits in the high four bits: x = 0 shifts by 4, x = 1 by 0.
        row[x / 2] |= uint8_t((v & 15) << ((x & 1) ? 0 : 4));
        break;
      case 1:
        // The leftmost pixel is the top bit: x = 0 shifts by 7, x = 7 by 0, and x = 8 starts the
        // next byte.
        row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
        break;
      }
    }
  }
  return d;
}

// What the test picture should show at (x, y) for a depth.
uint32_t Expected(int bits, uint32_t v) {
  // At 24 bits the pixel value already is the colour; at the other depths it is an index that went
  // through the table MakeDib wrote.
  return bits == 24 ? v : IndexColor(int(v));
}

// Yields 0 or 1, so it fits a one-bit pixel. As 2 * y is even, the value depends on x alone.
uint32_t Checker(int x, int y) {
  return (x + 2 * y) & 1;
}
uint32_t Quad(int x, int y) {
  return uint32_t(x + 2 * y);
} // 0..3 for 2x2
// Red carries the column, green the row and blue a constant, so a swapped axis or colour byte
// shows up. (2, 1) gives 0x00030207.
uint32_t Colour24(int x, int y) {
  return 0x00010000u * (x + 1) + 0x100u * (y + 1) + 7;
}

int Depths[] = {1, 4, 8, 24};

TEST(StretchDIBits, OneToOneAtEveryDepthWithTheTopRowFirst) {
  for (int bits : Depths) {
    // Quad reaches 4 in a 3 x 2 picture, more than one bit can hold, so the one-bit depth uses
    // Checker.
    auto pix = bits == 1 ? Checker : bits == 24 ? Colour24 : Quad;
    Dib d    = MakeDib(3, 2, bits, pix);
    Canvas c(6, 5);
    int n = StretchDIBits(c.hdc(), 1, 1, 3, 2, 0, 0, 3, 2, d.bits.data(),
                          d.bmi(), DIB_RGB_COLORS, SRCCOPY);
    // The result counts scan lines, here the two rows of the picture.
    EXPECT_EQ(n, 2) << bits;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        ASSERT_EQ(c.At(1 + x, 1 + y), Expected(bits, pix(x, y)))
            << bits << " bits at " << x << "," << y;
    // The drawn area is columns 1..3 and rows 1..2. These three points lie just outside its
    // corner, its right edge and its bottom edge.
    EXPECT_EQ(c.At(0, 0), kBackdrop);
    EXPECT_EQ(c.At(4, 1), kBackdrop);
    EXPECT_EQ(c.At(1, 3), kBackdrop);
  }
}

TEST(StretchDIBits, EnlargeRepeatsAndShrinkDropsPixels) {
  for (int bits : Depths) {
    auto pix = bits == 1 ? Checker : bits == 24 ? Colour24 : Quad;
    Dib d    = MakeDib(2, 2, bits, pix);
    Canvas c(6, 6);
    StretchDIBits(c.hdc(), 0, 0, 6, 6, 0, 0, 2, 2, d.bits.data(), d.bmi(),
                  DIB_RGB_COLORS, SRCCOPY);
    // The factor is 3 both ways, so source column x / 3 covers three columns: 0..2 show column 0
    // and 3..5 show column 1.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(c.At(x, y), Expected(bits, pix(x / 3, y / 3)))
            << bits << " bits at " << x << "," << y;
  }
  // 8 x 8 down to 2 x 2: every fourth column and row, from the first.
  auto big = [](int x, int y) { return uint32_t(x + 8 * y) & 0xFF; };
  // The values run from 0 to 63 without repeating, so each colour found below names one source
  // pixel: (4, 0) is 4, (0, 4) is 32 and (4, 4) is 36.
  Dib d    = MakeDib(8, 8, 8, big);
  Canvas c(2, 2);
  StretchDIBits(c.hdc(), 0, 0, 2, 2, 0, 0, 8, 8, d.bits.data(), d.bmi(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), IndexColor(big(0, 0)));
  EXPECT_EQ(c.At(1, 0), IndexColor(big(4, 0)));
  EXPECT_EQ(c.At(0, 1), IndexColor(big(0, 4)));
  EXPECT_EQ(c.At(1, 1), IndexColor(big(4, 4)));
}

TEST(StretchDIBits, OnePixelPictureFillsTheWholeRectangle) {
  Dib d = MakeDib(1, 1, 24, [](int, int) { return 0x00ABCDEFu; });
  Canvas c(40, 30);
  StretchDIBits(c.hdc(), 5, 4, 30, 20, 0, 0, 1, 1, d.bits.data(), d.bmi(),
                DIB_RGB_COLORS, SRCCOPY);
  // 30 x 20 pixels make 600. The count together with the bounds proves the rectangle is filled
  // without holes.
  EXPECT_EQ(c.Count(0x00ABCDEF), 600);
  EXPECT_EQ(c.BoundsNot(kBackdrop), (win16::IRect{5, 4, 35, 24}));
}

TEST(StretchDIBits, ClippedToTheSurfaceAndTheClipRectangles) {
  Dib d = MakeDib(1, 1, 24, [](int, int) { return 0x00ABCDEFu; });
  Canvas c(10, 10);
  IntersectClipRect(c.hdc(), 2, 0, 8, 10);
  ExcludeClipRect(c.hdc(), 4, 4, 6, 6);
  // The destination runs from -50 to 150 and covers the whole canvas. With a single source colour,
  // only clipping decides what each pixel shows.
  StretchDIBits(c.hdc(), -50, -50, 200, 200, 0, 0, 1, 1, d.bits.data(), d.bmi(),
                DIB_RGB_COLORS, SRCCOPY);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // The expected area is columns 2..7 over the full height, less the 2 x 2 hole at columns
      // 4..5, rows 4..5.
      bool in = x >= 2 && x < 8 && !(x >= 4 && x < 6 && y >= 4 && y < 6);
      ASSERT_EQ(c.At(x, y), in ? 0x00ABCDEFu : kBackdrop) << x << "," << y;
    }
}

TEST(StretchDIBits, NegativeDestinationWidthMirrors) {
  Dib d = MakeDib(3, 1, 24, Colour24);
  Canvas c(5, 1);
  // The rectangle runs from x + width to x: columns 1..3, right to left.
  StretchDIBits(c.hdc(), 4, 0, -3, 1, 0, 0, 3, 1, d.bits.data(), d.bmi(),
                DIB_RGB_COLORS, SRCCOPY);
  // The last source column lands leftmost and the first one rightmost. Column 4, the x passed in,
  // is outside the rectangle.
  EXPECT_EQ(c.At(1, 0), Colour24(2, 0));
  EXPECT_EQ(c.At(3, 0), Colour24(0, 0));
  EXPECT_EQ(c.At(4, 0), kBackdrop);
}

TEST(StretchDIBits, BadHeadersDrawNothingAndReturnZero) {
  struct Case {
    const char *what;
    // Takes a lambda without captures, which converts to a plain function pointer. It changes the
    // header in place, while table and pixels stay those of a valid 4 x 4 picture.
    void (*spoil)(BITMAPINFOHEADER &);
  } cases[] = {
      {"small header", [](BITMAPINFOHEADER &h) { h.biSize = 12; }},
      {"16 bits", [](BITMAPINFOHEADER &h) { h.biBitCount = 16; }},
      {"32 bits", [](BITMAPINFOHEADER &h) { h.biBitCount = 32; }},
      {"0 bits", [](BITMAPINFOHEADER &h) { h.biBitCount = 0; }},
      {"RLE8", [](BITMAPINFOHEADER &h) { h.biCompression = BI_RLE8; }},
      {"width 0", [](BITMAPINFOHEADER &h) { h.biWidth = 0; }},
      {"height 0", [](BITMAPINFOHEADER &h) { h.biHeight = 0; }},
      {"negative width", [](BITMAPINFOHEADER &h) { h.biWidth = -4; }},
  };
  for (const Case &k : cases) {
    Dib d = MakeDib(4, 4, 8, Quad);
    // One field is spoiled per case, on a fresh picture, so a failure points to the handling of
    // that field.
    k.spoil(d.hdr());
    Canvas c(8, 8);
    EXPECT_EQ(StretchDIBits(c.hdc(), 0, 0, 8, 8, 0, 0, 4, 4, d.bits.data(),
                            d.bmi(), DIB_RGB_COLORS, SRCCOPY),
              0)
        << k.what;
    // All 64 pixels of the 8 x 8 canvas must be untouched; a zero result alone would not show
    // that.
    EXPECT_EQ(c.Count(kBackdrop), 64) << k.what;
  }
  Canvas c(4, 4);
  Dib d = MakeDib(2, 2, 8, Quad);
  // The header is valid from here on; in turn the pixel pointer, the header pointer and the device
  // context handle are unusable.
  EXPECT_EQ(StretchDIBits(c.hdc(), 0, 0, 4, 4, 0, 0, 2, 2, nullptr, d.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(c.hdc(), 0, 0, 4, 4, 0, 0, 2, 2, d.bits.data(),
                          nullptr, DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(0x7777, 0, 0, 4, 4, 0, 0, 2, 2, d.bits.data(),
                          d.bmi(), DIB_RGB_COLORS, SRCCOPY),
            0);
}

// Not on Windows: the unreadable page comes from mmap and mprotect.
#ifndef _WIN32
// Pixel rows that end exactly at an unreadable page: a read past the
// picture faults.
class GuardedBits {
public:
  explicit GuardedBits(const std::vector<uint8_t> &bytes) {
    long page = sysconf(_SC_PAGESIZE);
    // Rounds the size up to whole pages. With 4096-byte pages, 48 bytes of pixels give n = 4096,
    // and size_ = 8192 includes the guard page.
    size_t n  = (bytes.size() + page - 1) / page * page;
    size_     = n + page;
    base_ = static_cast<uint8_t *>(mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // Protection works on whole pages, which is why n was rounded up: base_ + n is a page
    // boundary.
    mprotect(base_ + n, page, PROT_NONE);
    // Pushes the data against the guard page, so the byte after the last pixel byte is unreadable.
    // In the 48-byte example data_ is base_ + 4048.
    data_ = base_ + n - bytes.size();
    memcpy(data_, bytes.data(), bytes.size());
  }
  // size_ covers the guard page too, so this one call releases the whole mapping. data() is valid
  // only while the object lives.
  ~GuardedBits() { munmap(base_, size_); }
  const uint8_t *data() const { return data_; }

private:
  uint8_t *base_;
  // Points into the mapping that base_ owns and is not released separately.
  uint8_t *data_;
  size_t size_;
};

TEST(StretchDIBits, SourceRectangleOutsideThePictureIsNeverRead) {
  for (int bits : Depths) {
    Dib d = MakeDib(5, 3, bits, bits == 24 ? Colour24 : Checker);
    GuardedBits g(d.bits);
    // The rectangles overlap the picture partly, miss it entirely, match it exactly, or, in the
    // last one, have a negative width that runs left from x = -3.
    struct Src {
      int x, y, w, h;
    } srcs[] = {{0, 0, 50, 50},  {3, 1, 10, 10},   {-20, -20, 40, 40},
                {4, 2, 1000, 1}, {100, 100, 5, 5}, {0, 0, 5, 3},
                {-3, 0, -10, 3}};
    for (Src s : srcs) {
      Canvas c(30, 30);
      StretchDIBits(c.hdc(), 0, 0, 30, 30, s.x, s.y, s.w, s.h, g.data(),
                    d.bmi(), DIB_RGB_COLORS, SRCCOPY);
      // Only picture pixels or untouched ones appear.
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
          uint32_t p = c.At(x, y);
          // A pixel passes if it is untouched or has the colour of some picture pixel; where that
          // colour lies is not compared. Both loops stop at the first match.
          bool ok    = p == kBackdrop;
          for (int sy = 0; sy < 3 && !ok; ++sy)
            for (int sx = 0; sx < 5 && !ok; ++sx)
              ok = p ==
                   Expected(bits, (bits == 24 ? Colour24 : Checker)(sx, sy));
          ASSERT_TRUE(ok) << bits << " bits at " << x << "," << y;
        }
    }
  }
}
#endif // _WIN32

TEST(StretchDIBits, SourceRectangleCountsRowsFromTheBottom) {
  // 1 x 4 picture, rows top to bottom colours 0..3; source y 0, height 2 is
  // the lower half.
  Dib d = MakeDib(1, 4, 8, [](int, int y) { return uint32_t(y); });
  Canvas c(1, 2);
  int n = StretchDIBits(c.hdc(), 0, 0, 1, 2, 0, 0, 1, 2, d.bits.data(), d.bmi(),
                        DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(n, 2);
  // Stored rows 0 and 1 are picture rows 3 and 2 from the top. The upper one is still drawn first,
  // so colour 2 comes before colour 3.
  EXPECT_EQ(c.At(0, 0), IndexColor(2));
  EXPECT_EQ(c.At(0, 1), IndexColor(3));
}

TEST(StretchDIBits, PaletteIndicesThroughTheSelectedPalette) {
  Dib d = MakeDib(2, 1, 8, [](int x, int) { return uint32_t(x); });
  // The table holds WORD indices: 0 -> entry 1, 1 -> entry 0.
  uint16_t idx[2] = {1, 0};
  // With DIB_PAL_COLORS the table is an array of 16-bit indices, so both fit in the four bytes
  // where the first colour entry stood.
  memcpy(&d.info[40], idx, sizeof idx);
  // Has the layout of LOGPALETTE, which declares room for one entry, with two entries in place.
  struct {
    WORD ver, n;
    PALETTEENTRY e[2];
  } lp{0x300, 2, {{10, 20, 30, 0}, {40, 50, 60, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  Canvas c(2, 1);
  SelectPalette(c.hdc(), pal, FALSE);
  StretchDIBits(c.hdc(), 0, 0, 2, 1, 0, 0, 2, 1, d.bits.data(), d.bmi(),
                DIB_PAL_COLORS, SRCCOPY);
  // Pixel 0 goes through index 1 to entry 1, (40, 50, 60), which is 0x28323C; pixel 1 goes through
  // index 0 to entry 0, (10, 20, 30).
  EXPECT_EQ(c.At(0, 0), 0x0028323Cu);
  EXPECT_EQ(c.At(1, 0), 0x000A141Eu);
  // The palette is taken out of the device context before it is deleted.
  SelectPalette(c.hdc(), (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
}

TEST(SetDIBitsToDevice, DrawsOnlyTheScanLinesItIsGiven) {
  // A 2 x 4 picture; the buffer holds DIB rows 1 and 2 (from the bottom).
  Dib d = MakeDib(2, 4, 24, Colour24);
  // Two 24-bit pixels take 6 bytes, padded to 8, so the band is bytes 8..23 of the 32. The header
  // still describes all four rows.
  std::vector<uint8_t> band(d.bits.begin() + d.stride,
                            d.bits.begin() + 3 * d.stride);
  Canvas c(2, 4);
  // The arguments 1 and 2 before the buffer are the first scan line it holds and the number of
  // lines. DIB row r belongs at canvas row 3 - r, so rows 1 and 2 land at 2 and 1.
  int n = SetDIBitsToDevice(c.hdc(), 0, 0, 2, 4, 0, 0, 1, 2, band.data(),
                            d.bmi(), DIB_RGB_COLORS);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(c.At(0, 0), kBackdrop);      // DIB row 3: not given
  EXPECT_EQ(c.At(0, 1), Colour24(0, 1)); // DIB row 2
  EXPECT_EQ(c.At(1, 2), Colour24(1, 2)); // DIB row 1
  EXPECT_EQ(c.At(1, 3), kBackdrop);      // DIB row 0: not given
}

} // namespace
