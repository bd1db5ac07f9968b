// make_seeds.cpp DIR - writes a small seed corpus of BMP files for the
// fuzzer: every bit depth with the core, 40-byte, V4 and V5 header forms,
// RLE8 and RLE4 streams using every escape, plus a few near misses (other
// compressions, cut short, odd header sizes, odd sizes, far offsets).
// The files are built by the tests' BMP builder.
#include "bmpbuild.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

// One seed's shape; what is not given takes the builder's defaults.
struct Seed {
  int width = 5, height = 3, bits = 8;
  bool core            = false;
  uint32_t compression = 0;
  uint32_t headerSize  = 0; // 0: 12 for core, else 40
  uint32_t clrUsed     = 0;
  size_t offExtra      = 0;       // zero bytes between table and pixels
  int64_t offBits      = -1;      // -1: right behind them
  const Bytes *pixels  = nullptr; // nullptr: a pattern for every row
  size_t cut           = 0;       // 0: whole; else the first `cut` bytes
};

Bytes Build(const Seed &s) {
  BmpFields f;
  const int entries = s.bits <= 8 ? 1 << s.bits : 0;
  f.width           = s.width;
  f.height          = s.height;
  f.bitCount        = uint16_t(s.bits);
  f.headerSize      = s.headerSize ? s.headerSize : s.core ? 12 : 40;
  if (!s.core) {
    f.compression = s.compression;
    f.xPels = f.yPels = 2835;
    f.clrUsed         = s.clrUsed;
  }
  // Core entries are 3 bytes, the others 4 with a zero fourth.
  for (int i = 0; i < entries; i++)
    for (int k = 0; k < (s.core ? 3 : 4); k++)
      f.table.push_back(k < 3 ? uint8_t(i * 5 + k) : 0);
  f.gap.assign(s.offExtra, 0);
  if (s.pixels) {
    f.pixels = *s.pixels;
  } else {
    size_t n = BmpRowStride(abs(s.width), s.bits) * size_t(abs(s.height));
    for (size_t i = 0; i < n; i++)
      f.pixels.push_back(uint8_t(i * 7 + (i >> 5)));
  }
  f.offBits = s.offBits;
  Bytes b   = BuildBmp(f);
  if (s.cut && s.cut < b.size())
    b.resize(s.cut);
  return b;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 64;
  }
  const std::string out = argv[1];
  mkdir(out.c_str(), 0777);
  std::map<std::string, Bytes> seeds;
  for (int bits : {1, 4, 8, 24}) {
    seeds["info" + std::to_string(bits)] = Build({5, 3, bits});
    Seed core{5, 3, bits};
    core.core                            = true;
    seeds["core" + std::to_string(bits)] = Build(core);
  }
  for (uint32_t size : {108u, 124u}) {
    const std::string v = "v" + std::to_string(size);
    for (int bits : {1, 4, 8, 24}) {
      Seed s{5, 3, bits};
      s.headerSize                          = size;
      seeds[v + "_" + std::to_string(bits)] = Build(s);
    }
    Seed top{5, -3, 24};
    top.headerSize        = size;
    seeds[v + "_topdown"] = Build(top);
  }
  // Runs, line ends, a delta, odd literals with their pad, bitmap end.
  const Bytes rle8 = {3, 0x11, 0, 0,    0, 3, 0x21, 0x22, 0x23, 0,
                      1, 0x24, 0, 0,    0, 2, 1,    0,    2,    0x31,
                      0, 0,    9, 0x40, 0, 2, 0,    1,    0,    1};
  const Bytes rle4 = {5, 0x12, 0, 0, 0,    5, 0xAB, 0xCD, 0xE0, 0, 0,
                      2, 1,    0, 1, 0x67, 0, 0,    7,    0x9A, 0, 1};
  const Bytes rle8Cut(rle8.begin(), rle8.begin() + 13);
  Bytes wide = {0, 255};
  for (int i = 0; i < 255; i++)
    wide.push_back(uint8_t(i));
  wide.insert(wide.end(), {0, 45, 0, 0, 255, 7, 0, 1});
  const Bytes overflow = {255, 0x12, 0, 2, 9, 9, 4, 5};
  auto rle = [](int w, int h, int bits, uint32_t compression, const Bytes &px,
                uint32_t headerSize = 0) {
    Seed s{w, h, bits};
    s.compression = compression;
    s.pixels      = &px;
    s.headerSize  = headerSize;
    return Build(s);
  };
  seeds["rle8"]          = rle(4, 5, 8, 1, rle8);
  seeds["rle8_v5"]       = rle(4, 5, 8, 1, rle8, 124);
  seeds["rle8_cut"]      = rle(4, 5, 8, 1, rle8Cut);
  seeds["rle8_wide"]     = rle(300, 2, 8, 1, wide);
  seeds["rle4"]          = rle(5, 4, 4, 2, rle4);
  seeds["rle4_v4"]       = rle(5, 4, 4, 2, rle4, 108);
  seeds["rle4_overflow"] = rle(3, 2, 4, 2, overflow);

  Seed far{4, 4, 8};
  far.offBits         = 0x80000000;
  seeds["far_offset"] = Build(far);
  Seed bitfields{4, 4, 16};
  bitfields.compression = 3;
  seeds["bitfields16"]  = Build(bitfields);
  Seed shortPixels{9, 9, 24};
  shortPixels.cut       = 14 + 40 + 30;
  seeds["short_pixels"] = Build(shortPixels);
  Seed shortTable{3, 3, 8};
  shortTable.cut       = 14 + 40 + 100;
  seeds["short_table"] = Build(shortTable);
  Seed gap{3, 2, 4};
  gap.offExtra = 17;
  gap.clrUsed  = 5;
  seeds["gap"] = Build(gap);
  Seed header64{2, 2, 8};
  header64.headerSize = 64;
  seeds["header64"]   = Build(header64);
  seeds["topdown"]    = Build({3, -3, 8});
  Seed tableUsed{3, 3, 8};
  tableUsed.clrUsed         = 2;
  tableUsed.cut             = 14 + 40 + 8 + 12;
  seeds["short_table_used"] = Build(tableUsed);
  seeds["zero_width"]       = Build({0, 4, 8});
  seeds["wide"]             = Build({33000, 1, 1});

  for (const auto &[name, data] : seeds) {
    const std::string path = out + "/" + name + ".bmp";
    FILE *f                = fopen(path.c_str(), "wb");
    if (!f || fwrite(data.data(), 1, data.size(), f) != data.size() ||
        fclose(f) != 0) {
      fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
