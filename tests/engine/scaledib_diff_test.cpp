// scaledib_diff_test.cpp - the resampler against a plain one written
// straight from its rules (one pixel at a time, bit by bit in memory, no
// column map, no loop made for a bit count), over random and chosen
// sizes, ratios and pictures at every bit count: the bytes must be the
// same, padding included.
#include "bmpfixture.h"

#include <cmath>
#include <random>

namespace {

const DWORD kMillion = 1000000;

void PlainSplit(WORD dest, WORD src, WORD *whole, DWORD *fraction) {
  double ratio = double(int16_t(dest)) / double(int16_t(src));
  double w     = std::floor(ratio);
  *whole       = WORD(w);
  *fraction    = DWORD(std::ceil((ratio - w) * 1000000.0));
}

int GetBit(const uint8_t *row, DWORD bit) {
  return (row[bit >> 3] >> (7 - (bit & 7))) & 1;
}

void SetBit(uint8_t *row, DWORD bit, int value) {
  uint8_t mask  = uint8_t(0x80 >> (bit & 7));
  row[bit >> 3] = uint8_t(value ? row[bit >> 3] | mask : row[bit >> 3] & ~mask);
}

// A pixel of 1, 4, 8 or 24 bits is that many bits from the row's first,
// most significant first; any other bit count copies nothing.
void PlainPixel(uint8_t *dest, DWORD destBit, const uint8_t *src, DWORD srcBit,
                WORD bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    return;
  for (WORD i = 0; i < bits; i++)
    SetBit(dest, destBit + i, GetBit(src, srcBit + i));
}

void PlainRow(uint8_t *dest, WORD destWidth, const uint8_t *src, WORD srcWidth,
              WORD bits, WORD whole, DWORD fraction) {
  DWORD acc = 0, emitted = 0, destPixel = 0;
  for (WORD x = 0; x < srcWidth; x++) {
    for (WORD k = 0; k < whole; k++)
      PlainPixel(dest, DWORD(destPixel++) * bits, src, DWORD(x) * bits, bits);
    emitted += whole;
    acc += fraction;
    if (acc >= kMillion && emitted < destWidth) {
      PlainPixel(dest, DWORD(destPixel++) * bits, src, DWORD(x) * bits, bits);
      emitted++;
      acc -= kMillion;
    }
  }
}

void PlainBits(uint8_t *dest, WORD destWidth, WORD destHeight,
               const uint8_t *src, WORD srcWidth, WORD srcHeight, WORD bits) {
  WORD wholeX, wholeY;
  DWORD fracX, fracY;
  PlainSplit(destWidth, srcWidth, &wholeX, &fracX);
  PlainSplit(destHeight, srcHeight, &wholeY, &fracY);
  size_t srcStride  = size_t(DIBRowStride(srcWidth, bits));
  size_t destStride = size_t(DIBRowStride(destWidth, bits));
  DWORD acc = 0, emitted = 0, destRow = 0;
  for (WORD y = 0; y < srcHeight; y++) {
    const uint8_t *srcRow = src + y * srcStride;
    for (WORD k = 0; k < wholeY; k++)
      PlainRow(dest + destRow++ * destStride, destWidth, srcRow, srcWidth, bits,
               wholeX, fracX);
    emitted += wholeY;
    acc += fracY;
    if (acc >= kMillion && emitted < destHeight) {
      PlainRow(dest + destRow++ * destStride, destWidth, srcRow, srcWidth, bits,
               wholeX, fracX);
      emitted++;
      acc -= kMillion;
    }
  }
}

const WORD kBitCounts[] = {1, 4, 8, 24, 2, 16};

TEST(ScaleDIBBitsDifferential, RandomSizesMatchThePlainResampler) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> size(1, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 400; round++) {
    WORD bits = kBitCounts[round % 6];
    WORD sw = WORD(size(rng)), sh = WORD(size(rng));
    WORD dw = WORD(size(rng)), dh = WORD(size(rng));
    // Every fourth round a small size on one side, for the extreme ratios.
    if (round % 4 == 1)
      sw = WORD(1 + sw % 4);
    if (round % 4 == 3)
      dw = WORD(1 + dw % 4);
    Bytes src(size_t(DIBRowStride(sw, bits)) * sh);
    for (uint8_t &b : src)
      b = uint8_t(byte(rng)); // the padding too: it must never be copied
    size_t outSize = size_t(DIBRowStride(dw, bits)) * dh;
    Bytes got(outSize, 0), want(outSize, 0);
    ASSERT_EQ(ScaleDIBBits(got.data(), dw, dh, src.data(), sw, sh, bits),
              DIB_OK);
    PlainBits(want.data(), dw, dh, src.data(), sw, sh, bits);
    ASSERT_EQ(got, want) << bits << " bits, " << sw << "x" << sh << " -> " << dw
                         << "x" << dh;
  }
}

// One row at a time through a column map, with ratios drawn freely.
TEST(ScaleDIBBitsDifferential, RandomRowsMatchThePlainRow) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(1, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 600; round++) {
    WORD bits = kBitCounts[round % 4];
    WORD sw = WORD(size(rng)), dw = WORD(size(rng));
    WORD whole;
    DWORD fraction;
    PlainSplit(dw, sw, &whole, &fraction);
    Bytes src(size_t(DIBRowStride(sw, bits)));
    for (uint8_t &b : src)
      b = uint8_t(byte(rng));
    std::vector<DWORD> map(dw);
    MapDIBColumns(map.data(), dw, sw, bits, whole, fraction);
    Bytes pixels((sw + 7u) & ~7u, 0xEE);
    Bytes want(size_t(DIBRowStride(dw, bits)), 0);
    PlainRow(want.data(), dw, src.data(), sw, bits, whole, fraction);
    // Unpacked to a byte per pixel, and, where the processor has them,
    // through the blocks of 16 pixels.
    Bytes got(want.size(), 0);
    ScaleDIBRow(got.data(), dw, src.data(), sw, map.data(), pixels.data(),
                nullptr, bits);
    ASSERT_EQ(got, want) << bits << " bits, " << sw << " -> " << dw;
    std::vector<DIBBLOCK> blocks(DIB_BLOCK_COUNT(dw));
    if (MapDIBBlocks(blocks.data(), map.data(), dw, sw, bits)) {
      Bytes viaBlocks(want.size(), 0);
      ScaleDIBRow(viaBlocks.data(), dw, src.data(), sw, map.data(), nullptr,
                  blocks.data(), bits);
      ASSERT_EQ(viaBlocks, want)
          << bits << " bits in blocks, " << sw << " -> " << dw;
    }
  }
}

// Rows chosen for each kind of block of 16 pixels: gathered in one step,
// with a window moved back so as to end at the row's stride, or pixel by
// pixel because the window cannot hold them (a shrink beyond 8 at 1 bit,
// 2 at 4 bits or 1 at 8 bits, or a source row under 16 bytes); and last blocks
// that stop short. Each case first shows that its row has the kind it names.
TEST(ScaleDIBBitsDifferential, EveryKindOfBlockMatchesThePlainRow) {
  enum Kind { kInOneStep, kWindowMovedBack, kPixelByPixel };
  struct BlockCase {
    const char *what;
    WORD bits, sw, dw;
    Kind kind;
  };
  const BlockCase cases[] = {
      {"1 bit, shrink a little", 1, 1024, 800, kInOneStep},
      {"1 bit, enlarge, short last block", 1, 333, 1001, kWindowMovedBack},
      {"1 bit, shrink by 9", 1, 1440, 160, kPixelByPixel},
      {"1 bit, row under 16 bytes", 1, 90, 300, kPixelByPixel},
      {"4 bits, enlarge a little", 4, 800, 1024, kWindowMovedBack},
      {"4 bits, shrink by 2", 4, 1280, 640, kInOneStep},
      {"4 bits, shrink by 3", 4, 300, 100, kPixelByPixel},
      {"4 bits, row under 16 bytes", 4, 20, 70, kPixelByPixel},
      {"8 bits, enlarge", 8, 640, 1024, kInOneStep},
      {"8 bits, enlarge, short last block", 8, 333, 1001, kWindowMovedBack},
      {"8 bits, shrink by 2", 8, 1280, 640, kPixelByPixel},
      {"8 bits, row under 16 bytes", 8, 12, 50, kPixelByPixel},
  };
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const BlockCase &c : cases) {
    WORD whole;
    DWORD fraction;
    PlainSplit(c.dw, c.sw, &whole, &fraction);
    std::vector<DWORD> map(c.dw);
    MapDIBColumns(map.data(), c.dw, c.sw, c.bits, whole, fraction);
    std::vector<DIBBLOCK> blocks(DIB_BLOCK_COUNT(c.dw));
    if (!MapDIBBlocks(blocks.data(), map.data(), c.dw, c.sw, c.bits))
      GTEST_SKIP() << "no vector instructions for blocks";
    DWORD stride = DWORD(DIBRowStride(c.sw, c.bits));
    bool found   = false;
    for (size_t b = 0; b < blocks.size(); b++) {
      DWORD first = map[16 * b] * c.bits / 8;
      bool full   = 16 * b + 16 <= c.dw;
      if (c.kind == kInOneStep)
        found |= blocks[b].wVector && blocks[b].wSrcByte == first;
      if (c.kind == kWindowMovedBack)
        found |= blocks[b].wVector && blocks[b].wSrcByte < first &&
                 blocks[b].wSrcByte + 16u == stride;
      if (c.kind == kPixelByPixel)
        found |= full && !blocks[b].wVector;
    }
    ASSERT_TRUE(found) << c.what;
    if (c.dw % 16 != 0) {
      EXPECT_EQ(blocks.back().wVector, 0)
          << c.what << ": a short last block goes pixel by pixel";
    }

    Bytes src(stride);
    for (uint8_t &b : src)
      b = uint8_t(byte(rng));
    Bytes want(size_t(DIBRowStride(c.dw, c.bits)), 0), got(want.size(), 0);
    PlainRow(want.data(), c.dw, src.data(), c.sw, c.bits, whole, fraction);
    ScaleDIBRow(got.data(), c.dw, src.data(), c.sw, map.data(), nullptr,
                blocks.data(), c.bits);
    ASSERT_EQ(got, want) << c.what;
  }
}

struct SizeCase {
  const char *what;
  WORD sw, sh, dw, dh;
};

// Chosen sizes at every bit count: the screen sizes both ways, factors a
// hair either side of 1 (where the accumulator emits an extra or drops a
// pixel only once in hundreds), whole factors, and widths whose last
// pixel ends inside a byte at 1 and 4 bits.
TEST(ScaleDIBBitsDifferential, ChosenSizesMatchThePlainResampler) {
  const SizeCase cases[] = {
      {"enlarge to screen", 640, 480, 1280, 1024},
      {"enlarge a little", 800, 600, 1024, 768},
      {"shrink from screen", 1280, 1024, 640, 480},
      {"shrink a little", 1024, 768, 800, 600},
      {"just above 1", 999, 7, 1000, 9},
      {"just below 1", 1000, 9, 999, 7},
      {"one more column", 1023, 3, 1024, 3},
      {"one fewer column", 1024, 3, 1023, 3},
      {"whole factor 3", 37, 5, 111, 15},
      {"third", 111, 15, 37, 5},
      {"mid-byte widths up", 13, 4, 29, 11},
      {"mid-byte widths down", 29, 11, 13, 4},
      {"odd to odd", 7, 3, 9, 5},
      {"to one column", 333, 2, 1, 2},
      {"from one column", 1, 2, 333, 5},
  };
  std::mt19937 rng(1994);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const SizeCase &c : cases)
    for (WORD bits : {1, 4, 8, 24}) {
      Bytes src(size_t(DIBRowStride(c.sw, bits)) * c.sh);
      for (uint8_t &b : src)
        b = uint8_t(byte(rng));
      size_t outSize = size_t(DIBRowStride(c.dw, bits)) * c.dh;
      Bytes got(outSize, 0), want(outSize, 0);
      ASSERT_EQ(
          ScaleDIBBits(got.data(), c.dw, c.dh, src.data(), c.sw, c.sh, bits),
          DIB_OK);
      PlainBits(want.data(), c.dw, c.dh, src.data(), c.sw, c.sh, bits);
      ASSERT_EQ(got, want) << c.what << ", " << bits << " bits";
    }
}

} // namespace
