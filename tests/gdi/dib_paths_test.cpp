// dib_paths_test.cpp - StretchDIBits with SRCCOPY has a loop of its own
// for each bit depth; every other raster operation takes the general
// loop. SRCPAINT onto black gives the source unchanged (S | 0 = S), so
// the two loops must leave the very same pixels: compared here at every
// depth, shrinking and enlarging, mirrored, clipped, with source
// rectangles that leave the picture, top-down rows, and on the palette
// device.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <unistd.h>
#include <vector>

namespace {

// A picture of random pixels (padding too) with a table of distinct
// colours.
struct RandomDib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  RandomDib(int w, int h, int bitCount, bool topDown, unsigned seed) {
    std::mt19937 rng(seed);
    int colors = bitCount <= 8 ? 1 << bitCount : 0;
    info.assign(40 + 4 * colors, 0);
    BITMAPINFOHEADER &hdr = *reinterpret_cast<BITMAPINFOHEADER *>(info.data());
    hdr.biSize            = 40;
    hdr.biWidth           = w;
    hdr.biHeight          = topDown ? -h : h;
    hdr.biPlanes          = 1;
    hdr.biBitCount        = WORD(bitCount);
    for (int i = 0; i < colors; ++i) {
      info[40 + 4 * i + 0] = uint8_t(i * 5 + 1);
      info[40 + 4 * i + 1] = uint8_t(255 - i);
      info[40 + 4 * i + 2] = uint8_t(i * 3 + 7);
    }
    size_t stride = size_t(DibRowBytes(w, bitCount));
    bits.resize(stride * size_t(h));
    for (uint8_t &b : bits)
      b = uint8_t(rng());
  }
  const BITMAPINFO *bmi() const {
    return reinterpret_cast<const BITMAPINFO *>(info.data());
  }
};

struct PathCase {
  const char *what;
  int srcW, srcH;
  int xd, yd, wd, hd, xs, ys, ws, hs;
  bool clip; // two clip rectangles with a hole between them
};

const PathCase kCases[] = {
    {"one to one", 13, 7, 2, 3, 13, 7, 0, 0, 13, 7, false},
    {"shrink", 61, 47, 1, 1, 17, 11, 0, 0, 61, 47, false},
    {"enlarge", 5, 3, 0, 0, 29, 19, 0, 0, 5, 3, false},
    {"factor near 1", 30, 30, 0, 0, 31, 29, 0, 0, 30, 30, false},
    {"mirrored across", 9, 6, 30, 0, -25, 20, 0, 0, 9, 6, false},
    {"mirrored down", 9, 6, 0, 25, 30, -20, 0, 0, 9, 6, false},
    {"mirrored source", 9, 6, 0, 0, 30, 20, 9, 6, -9, -6, false},
    {"mirrored twice", 11, 5, 31, 0, -31, 21, 11, 0, -11, 5, false},
    {"off the surface", 19, 17, -7, -5, 40, 36, 0, 0, 19, 17, false},
    {"source left of the picture", 13, 9, 0, 0, 32, 24, -6, 0, 20, 9, false},
    {"source right and above", 13, 9, 0, 0, 32, 24, 5, 4, 20, 12, false},
    {"source rows outside", 7, 4, 0, 0, 20, 30, 0, -3, 7, 10, false},
    {"rows without padding", 12, 8, 0, 0, 30, 20, 0, 0, 12, 8, false},
    {"rows without padding, mirrored", 16, 8, 31, 0, -31, 20, 0, 0, 16, 8,
     false},
    {"clipped", 23, 19, 0, 0, 32, 32, 0, 0, 23, 19, true},
    {"clipped and mirrored", 23, 19, 32, 0, -32, 32, 0, 0, 23, 19, true},
};

void Draw(Canvas &c, const RandomDib &d, const PathCase &k, DWORD rop) {
  c.Fill(kBlack);
  if (k.clip) {
    IntersectClipRect(c.hdc(), 3, 2, 28, 30);
    ExcludeClipRect(c.hdc(), 10, 8, 17, 15);
  }
  StretchDIBits(c.hdc(), k.xd, k.yd, k.wd, k.hd, k.xs, k.ys, k.ws, k.hs,
                d.bits.data(), d.bmi(), DIB_RGB_COLORS, rop);
}

void ExpectSamePixels(bool paletteDevice) {
  unsigned seed = 1;
  for (const PathCase &k : kCases)
    for (int bits : {1, 4, 8, 24})
      for (bool topDown : {false, true}) {
        std::string what = std::string(k.what) + ", " + std::to_string(bits) +
                           " bits" + (topDown ? ", top-down" : "");
        RandomDib d(k.srcW, k.srcH, bits, topDown, seed++);
        Canvas fast(32, 32), general(32, 32);
        Draw(fast, d, k, SRCCOPY);
        Draw(general, d, k, SRCPAINT);
        ASSERT_LT(fast.Count(kBlack), 32 * 32) << what << ": nothing drawn";
        std::set<uint32_t> colours;
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(fast.At(x, y), general.At(x, y))
                << what << " at " << x << "," << y;
            colours.insert(fast.At(x, y));
          }
        // Several cases draw more than 256 distinct source colours.
        if (paletteDevice) {
          EXPECT_LE(colours.size(), 256u) << what;
        }
      }
}

// Not on Windows: the unreadable page comes from mmap and mprotect.
#ifndef _WIN32
// 24-bit pixels are read a word at a time where a fourth byte follows
// inside the row. A row without padding ends the buffer right behind its
// last pixel: with an unreadable page there, a read past it would fault.
TEST(StretchDIBitsPaths, WordReadsStayInsideTheBuffer) {
  RandomDib d(8, 3, 24, false, 99);
  ASSERT_EQ(d.bits.size(), 72u);
  long page  = sysconf(_SC_PAGESIZE);
  auto *base = static_cast<uint8_t *>(mmap(nullptr, size_t(2 * page),
                                           PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  ASSERT_EQ(mprotect(base + page, size_t(page), PROT_NONE), 0);
  uint8_t *bits = base + page - d.bits.size();
  memcpy(bits, d.bits.data(), d.bits.size());
  for (int wd : {8, 20, -20}) {
    Canvas c(24, 6);
    StretchDIBits(c.hdc(), wd < 0 ? 22 : 1, 0, wd, 6, 0, 0, 8, 3, bits, d.bmi(),
                  DIB_RGB_COLORS, SRCCOPY);
    // The top destination row shows the last stored row; its last pixel
    // is the buffer's last three bytes.
    const uint8_t *last = bits + d.bits.size() - 3;
    uint32_t want =
        (uint32_t(last[2]) << 16) | (uint32_t(last[1]) << 8) | last[0];
    int x = wd < 0 ? 22 + wd : wd;
    EXPECT_EQ(c.At(x, 0), want) << wd;
  }
  munmap(base, size_t(2 * page));
}
#endif // _WIN32

TEST(StretchDIBitsPaths, CopyLoopsMatchTheGeneralLoop) {
  ExpectSamePixels(false);
}

// On the 256-colour device every colour is the nearest one the system
// palette holds: 24-bit pixels are mapped one by one, and no more than
// 256 colours appear.
TEST(StretchDIBitsPaths, CopyLoopsMatchTheGeneralLoopOnThePaletteDevice) {
  win16::SetPaletteDevice(true);
  ExpectSamePixels(true);
  win16::SetPaletteDevice(false);
}

} // namespace
