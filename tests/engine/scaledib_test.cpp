// scaledib_test.cpp - the resampler: the split of ratios into a whole
// factor and millionths, the pixel and row mappings, the byte layouts at
// 1, 4, 8 and 24 bits, and the zero padding of every destination row.
#include "bmpfixture.h"

#include <cmath>

namespace {

struct SplitCase {
  WORD dest, src, whole;
  DWORD fraction;
};

TEST(SplitScaleRatio, WorkedValues) {
  const SplitCase cases[] = {
      {4, 4, 1, 0},
      {6, 3, 2, 0},
      {1280, 640, 2, 0},
      {3, 2, 1, 500000},
      {1, 2, 0, 500000},
      {2, 3, 0, 666667},
      {1, 3, 0, 333334},
      {640, 1024, 0, 625000},
      {800, 1024, 0, 781250},
      {640, 800, 0, 800000},
      {1280, 1024, 1, 250000},
      {1024, 768, 1, 333334},
      {1024, 480, 2, 133334},
      {1024, 640, 1, 600001},
      {640, 25, 25, 600001},
      {1, 3000, 0, 334},
      {32767, 1, 32767, 0},
  };
  for (const SplitCase &c : cases) {
    WORD whole = 0xFFFF;
    DWORD frac = 0xFFFFFFFF;
    SplitScaleRatio(c.dest, c.src, &whole, &frac);
    EXPECT_EQ(whole, c.whole) << c.dest << " / " << c.src;
    EXPECT_EQ(frac, c.fraction) << c.dest << " / " << c.src;
  }
}

// Source indices that fill one destination row of an 8-bit picture whose
// pixel i holds the value i.
std::vector<int> MapAcross(int src, int dest) {
  Bytes in(size_t(DIBRowStride(src, 8)));
  for (int i = 0; i < src; i++)
    in[i] = uint8_t(i);
  Bytes out(size_t(DIBRowStride(dest, 8)), 0);
  ScaleDIBBits(out.data(), WORD(dest), 1, in.data(), WORD(src), 1, 8);
  return std::vector<int>(out.begin(), out.begin() + dest);
}

// The same for the stored rows of a picture one pixel wide.
std::vector<int> MapDown(int src, int dest) {
  Bytes in(size_t(src) * 4);
  for (int i = 0; i < src; i++)
    in[size_t(i) * 4] = uint8_t(i);
  Bytes out(size_t(dest) * 4, 0);
  ScaleDIBBits(out.data(), 1, WORD(dest), in.data(), 1, WORD(src), 8);
  std::vector<int> rows;
  for (int y = 0; y < dest; y++)
    rows.push_back(out[size_t(y) * 4]);
  return rows;
}

struct MapCase {
  int src, dest;
  std::vector<int> indices;
};

TEST(ScaleDIBBits, PixelAndRowMappings) {
  const MapCase cases[] = {
      {4, 4, {0, 1, 2, 3}},
      {3, 6, {0, 0, 1, 1, 2, 2}},
      {4, 2, {1, 3}},
      {2, 3, {0, 1, 1}},
      {4, 6, {0, 1, 1, 2, 3, 3}},
      {3, 2, {1, 2}},
      {6, 4, {1, 2, 4, 5}},
      {8, 5, {1, 3, 4, 6, 7}},
      {5, 8, {0, 1, 1, 2, 3, 3, 4, 4}},
      {1, 7, {0, 0, 0, 0, 0, 0, 0}},
      {4, 1, {3}},
      {3, 1, {2}},
  };
  for (const MapCase &c : cases) {
    EXPECT_EQ(MapAcross(c.src, c.dest), c.indices)
        << "across " << c.src << " -> " << c.dest;
    EXPECT_EQ(MapDown(c.src, c.dest), c.indices)
        << "down " << c.src << " -> " << c.dest;
  }
}

// Source index i fills destination indices from i*w + floor(i*m / 10^6)
// up to (i+1)*w + floor((i+1)*m / 10^6), and every destination index is
// filled: checked over many size pairs, with 16-bit source values so that
// the index is recoverable from a 24-bit pixel.
TEST(ScaleDIBBits, MappingFollowsMillionthsRule) {
  std::vector<std::pair<int, int>> pairs;
  for (int s = 1; s <= 40; s++)
    for (int d = 1; d <= 40; d++)
      pairs.push_back({s, d});
  const std::pair<int, int> screens[] = {
      {640, 1280}, {1280, 640}, {800, 1024}, {1024, 800},  {640, 1024},
      {1024, 640}, {25, 640},   {3000, 1},   {4000, 1280}, {3000, 1024},
      {480, 1024}, {768, 1024}, {1, 32767},  {32767, 3},   {7, 32767}};
  pairs.insert(pairs.end(), std::begin(screens), std::end(screens));

  for (auto [src, dest] : pairs) {
    Bytes in(size_t(DIBRowStride(src, 24)));
    for (int i = 0; i < src; i++) {
      in[size_t(i) * 3]     = uint8_t(i);
      in[size_t(i) * 3 + 1] = uint8_t(i >> 8);
      in[size_t(i) * 3 + 2] = 0x5A;
    }
    Bytes out(size_t(DIBRowStride(dest, 24)), 0);
    ScaleDIBBits(out.data(), WORD(dest), 1, in.data(), WORD(src), 1, 24);

    WORD w;
    DWORD m;
    SplitScaleRatio(WORD(dest), WORD(src), &w, &m);
    std::vector<int> expected;
    for (int64_t i = 0; i < src; i++) {
      int64_t from = i * w + (i * m) / 1000000;
      int64_t to   = (i + 1) * w + ((i + 1) * m) / 1000000;
      for (int64_t d = from; d < to && int64_t(expected.size()) < dest; d++)
        expected.push_back(int(i));
    }
    ASSERT_EQ(int(expected.size()), dest) << src << " -> " << dest;
    for (int d = 0; d < dest; d++) {
      int got = out[size_t(d) * 3] | (out[size_t(d) * 3 + 1] << 8);
      ASSERT_EQ(got, expected[size_t(d)])
          << src << " -> " << dest << " at " << d;
      ASSERT_EQ(out[size_t(d) * 3 + 2], 0x5A);
    }
    for (size_t p = size_t(dest) * 3; p < out.size(); p++)
      ASSERT_EQ(out[p], 0) << "padding, " << src << " -> " << dest;
  }
}

struct RowBytesCase {
  WORD bits, srcWidth, destWidth;
  Bytes src, expected;
};

TEST(ScaleDIBBits, ByteLayoutsOfOneRow) {
  const RowBytesCase cases[] = {
      {1, 3, 6, {0xA0, 0, 0, 0}, {0xCC, 0, 0, 0}},
      {1, 8, 4, {0xB2, 0, 0, 0}, {0x40, 0, 0, 0}},
      {4, 2, 3, {0x12, 0, 0, 0}, {0x12, 0x20, 0, 0}},
      {4, 3, 6, {0x12, 0x30, 0, 0}, {0x11, 0x22, 0x33, 0}},
      {4, 4, 2, {0x12, 0x34, 0, 0}, {0x24, 0, 0, 0}},
      {24,
       2,
       3,
       {1, 2, 3, 4, 5, 6, 0, 0},
       {1, 2, 3, 4, 5, 6, 4, 5, 6, 0, 0, 0}},
  };
  for (const RowBytesCase &c : cases) {
    ASSERT_EQ(c.src.size(), size_t(DIBRowStride(c.srcWidth, c.bits)));
    Bytes out(size_t(DIBRowStride(c.destWidth, c.bits)), 0);
    ASSERT_EQ(out.size(), c.expected.size());
    ScaleDIBBits(out.data(), c.destWidth, 1, c.src.data(), c.srcWidth, 1,
                 c.bits);
    EXPECT_EQ(out, c.expected)
        << c.bits << " bits, " << c.srcWidth << " -> " << c.destWidth;
  }
}

struct BlockCase {
  WORD srcW, srcH, destW, destH;
  Bytes src, expected;
};

TEST(ScaleDIBBits, EightBitBlocks) {
  const BlockCase cases[] = {
      {2,
       2,
       3,
       3,
       {0x0A, 0x0B, 0, 0, 0x0C, 0x0D, 0, 0},
       {0x0A, 0x0B, 0x0B, 0, 0x0C, 0x0D, 0x0D, 0, 0x0C, 0x0D, 0x0D, 0}},
      {4,
       4,
       2,
       2,
       {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23,
        0x30, 0x31, 0x32, 0x33},
       {0x11, 0x13, 0, 0, 0x31, 0x33, 0, 0}},
  };
  for (const BlockCase &c : cases) {
    Bytes out(c.expected.size(), 0);
    ScaleDIBBits(out.data(), c.destW, c.destH, c.src.data(), c.srcW, c.srcH, 8);
    EXPECT_EQ(out, c.expected);
  }
}

// A 1 x 1 source fills any destination with its one pixel, at every depth.
TEST(ScaleDIBBits, SinglePixelEnlarged) {
  const struct {
    WORD bits;
    Bytes src;
    uint8_t fill[3]; // the bytes a full destination row repeats
  } cases[] = {
      {1, {0x80, 0, 0, 0}, {0xFF, 0xFF, 0xFF}},
      {4, {0xC0, 0, 0, 0}, {0xCC, 0xCC, 0xCC}},
      {8, {0x7E, 0, 0, 0}, {0x7E, 0x7E, 0x7E}},
      {24, {0x11, 0x22, 0x33, 0}, {0x11, 0x22, 0x33}},
  };
  const WORD kWidth = 48, kHeight = 5; // whole rows of bytes at every depth
  for (const auto &c : cases) {
    LONG stride = DIBRowStride(kWidth, c.bits);
    Bytes out(size_t(stride) * kHeight, 0);
    ScaleDIBBits(out.data(), kWidth, kHeight, c.src.data(), 1, 1, c.bits);
    size_t used = size_t(kWidth) * c.bits / 8;
    for (WORD y = 0; y < kHeight; y++)
      for (size_t x = 0; x < size_t(stride); x++)
        ASSERT_EQ(out[y * size_t(stride) + x], x < used ? c.fill[x % 3] : 0)
            << c.bits << " bits, row " << y << " byte " << x;
  }
}

// Scale 1 copies every pixel once; the source's padding, full of ones,
// never reaches the destination.
TEST(ScaleDIBBits, ScaleOneCopiesPixelsButNotPadding) {
  const struct {
    WORD bits, width;
  } cases[] = {{1, 5}, {4, 3}, {8, 3}, {24, 3}};
  for (const auto &c : cases) {
    const WORD kHeight = 4;
    LONG stride        = DIBRowStride(c.width, c.bits);
    size_t usedBits    = size_t(c.width) * c.bits;
    Bytes src(size_t(stride) * kHeight, 0xFF);
    for (size_t i = 0; i < src.size(); i++)
      if (i % size_t(stride) * 8 < usedBits)
        src[i] = uint8_t(0x35 + i * 13);
    Bytes out(src.size(), 0);
    ScaleDIBBits(out.data(), c.width, kHeight, src.data(), c.width, kHeight,
                 c.bits);
    for (size_t i = 0; i < src.size(); i++) {
      size_t bitInRow = i % size_t(stride) * 8;
      uint8_t keep    = 0xFF;
      if (bitInRow >= usedBits)
        keep = 0;
      else if (bitInRow + 8 > usedBits)
        keep = uint8_t(0xFF << (bitInRow + 8 - usedBits));
      EXPECT_EQ(out[i], src[i] & keep) << c.bits << " bits, byte " << i;
    }
  }
}

TEST(ScaleDIBBits, OtherBitCountsCopyNothing) {
  for (WORD bits : {0, 2, 16, 32}) {
    Bytes src(64, 0xEE);
    Bytes out(256, 0);
    ScaleDIBBits(out.data(), 3, 3, src.data(), 2, 2, bits);
    EXPECT_EQ(out, Bytes(256, 0)) << bits << " bits";
  }
}

// The copy of one pixel changes only that pixel's bits.
TEST(CopyDIBPixel, TouchesOnlyItsOwnBits) {
  const struct {
    WORD bits;
    uint8_t destBefore, src;
    DWORD destBit, srcBit;
    uint8_t destAfter;
  } cases[] = {
      {1, 0xFF, 0x00, 3, 0, 0xEF}, // cleared
      {1, 0x00, 0x01, 6, 7, 0x02}, // set
      {4, 0xAB, 0x5C, 4, 0, 0xA5}, // high to low nibble
      {4, 0xAB, 0x5C, 0, 4, 0xCB}, // low to high
      {4, 0xAB, 0x5C, 0, 0, 0x5B}, // high to high
      {4, 0xAB, 0x5C, 4, 4, 0xAC}, // low to low
      {8, 0xAB, 0x5C, 0, 0, 0x5C},
  };
  for (const auto &c : cases) {
    uint8_t dest = c.destBefore;
    CopyDIBPixel(&dest, c.destBit, &c.src, c.srcBit, c.bits);
    EXPECT_EQ(dest, c.destAfter) << c.bits << " bits, dest bit " << c.destBit
                                 << ", src bit " << c.srcBit;
  }
}

// The column map is the one block the resampler allocates: 4 bytes per
// destination column and a byte per source column (rounded up to 8) for
// an unpacked row (and at 1, 4 and 8 bits the blocks of 16 pixels, 36
// bytes each), made and released within the call. Without it nothing
// is resampled and the destination keeps its zeros.
TEST(ScaleDIBBits, ColumnMapIsTheCallsOwnBlock) {
  Bytes src(size_t(DIBRowStride(7, 8)) * 3, 0x5A);
  Bytes out(size_t(DIBRowStride(300, 8)) * 5, 0);
  TESTCOUNTS before, after;
  TestGetCounts(&before);
  TestTrace(TRUE);
  EXPECT_EQ(ScaleDIBBits(out.data(), 300, 5, src.data(), 7, 3, 8), DIB_OK);
  EXPECT_EQ(SplitLines(TestTraceText()),
            (std::vector<std::string>{"GlobalAlloc 0x0002 1892", "GlobalLock",
                                      "GlobalUnlock", "GlobalFree"}));
  TestTrace(FALSE);
  EXPECT_EQ(out[0], 0x5A);

  Bytes untouched(out.size(), 0);
  out.assign(out.size(), 0);
  TestFailGlobalAlloc(1);
  EXPECT_EQ(ScaleDIBBits(out.data(), 300, 5, src.data(), 7, 3, 8),
            DIB_ERR_MEMORY);
  TestClearFaults();
  EXPECT_EQ(out, untouched);
  TestGetCounts(&after);
  EXPECT_EQ(after.globalBlocks, before.globalBlocks);
  EXPECT_EQ(after.globalLocks, before.globalLocks);
}

// Rows and pixels address whole blocks by 32-bit offsets: a 24-bit row of
// 21844 pixels (65532 bytes), two rows deep, puts row 1 across 64 KB.
TEST(ScaleDIBBits, LargestRowsRunAcrossSixtyFourKilobytes) {
  const WORD kWidth = 21844;
  LONG stride       = DIBRowStride(kWidth, 24);
  ASSERT_EQ(stride, 65532);
  Bytes src(size_t(stride) * 2);
  for (size_t i = 0; i < src.size(); i++)
    src[i] = uint8_t(i % 251);
  Bytes out(src.size(), 0);
  ScaleDIBBits(out.data(), kWidth, 2, src.data(), kWidth, 2, 24);
  EXPECT_TRUE(out == src);
}

} // namespace
