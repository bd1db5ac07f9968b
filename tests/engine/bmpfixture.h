// bmpfixture.h - small builders of BMP files as bytes, a scratch folder
// per test, and checks that an engine call left nothing allocated or open.
#pragma once

#include "dib.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutLE16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutLE32(Bytes &b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
inline uint32_t GetLE16(const Bytes &b, size_t at) {
  return b.at(at) | (uint32_t(b.at(at + 1)) << 8);
}
inline uint32_t GetLE32(const Bytes &b, size_t at) {
  return GetLE16(b, at) | (GetLE16(b, at + 2) << 16);
}

// Everything a test may want to set in a file; the defaults make a valid
// 40-byte-header file with as many table bytes and pixels as given.
struct BmpSpec {
  uint32_t headerSize = 40; // 40, 12, 108, 124, or anything to test refusals
  int32_t width = 1, height = 1;
  uint16_t planes = 1, bitCount = 8;
  uint32_t compression = 0, sizeImage = 0;
  int32_t xPels = 0, yPels = 0;
  uint32_t clrUsed = 0, clrImportant = 0;
  Bytes table;          // raw bytes behind the information header
  Bytes gap;            // bytes between the table and the pixels
  Bytes pixels;         // raw pixel bytes
  int64_t offBits = -1; // -1: directly behind table and gap
};

// A V4 or V5 header's bytes behind the first 40: colour masks, colour
// space, gamma and profile fields, all made telling and none of them read.
inline bool IsLaterHeader(uint32_t size) {
  return size == 108 || size == 124;
}

inline Bytes BuildBmp(const BmpSpec &s) {
  size_t headerBytes = s.headerSize == 12            ? 12
                       : IsLaterHeader(s.headerSize) ? s.headerSize
                                                     : 40;
  uint32_t off = uint32_t(14 + headerBytes + s.table.size() + s.gap.size());
  if (s.offBits >= 0)
    off = uint32_t(s.offBits);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  PutLE32(b, uint32_t(14 + headerBytes + s.table.size() + s.gap.size() +
                      s.pixels.size())); // bfSize
  PutLE16(b, 0);                         // bfReserved1
  PutLE16(b, 0);                         // bfReserved2
  PutLE32(b, off);                       // bfOffBits
  PutLE32(b, s.headerSize);              // biSize / bcSize
  if (s.headerSize == 12) {
    PutLE16(b, uint16_t(s.width));  // bcWidth
    PutLE16(b, uint16_t(s.height)); // bcHeight
    PutLE16(b, s.planes);           // bcPlanes
    PutLE16(b, s.bitCount);         // bcBitCount
  } else {
    PutLE32(b, uint32_t(s.width));  // biWidth
    PutLE32(b, uint32_t(s.height)); // biHeight
    PutLE16(b, s.planes);           // biPlanes
    PutLE16(b, s.bitCount);         // biBitCount
    PutLE32(b, s.compression);      // biCompression
    PutLE32(b, s.sizeImage);        // biSizeImage
    PutLE32(b, uint32_t(s.xPels));  // biXPelsPerMeter
    PutLE32(b, uint32_t(s.yPels));  // biYPelsPerMeter
    PutLE32(b, s.clrUsed);          // biClrUsed
    PutLE32(b, s.clrImportant);     // biClrImportant
    for (size_t i = 40; i < headerBytes; i++)
      b.push_back(uint8_t(0xC0 ^ i));
  }
  b.insert(b.end(), s.table.begin(), s.table.end());
  b.insert(b.end(), s.gap.begin(), s.gap.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// A colour table of n entries of `entryBytes` each, entry i = (i, i+1, i+2,
// 0x80|i) as far as the entry reaches, so that every byte is telling.
inline Bytes MakeTable(int n, int entryBytes) {
  Bytes t;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < entryBytes; k++)
      t.push_back(uint8_t(k == 3 ? 0x80 | i : i + k));
  return t;
}

inline Bytes Pattern(size_t n, uint8_t seed = 1) {
  Bytes p(n);
  for (size_t i = 0; i < n; i++)
    p[i] = uint8_t(i * 7 + seed + (i >> 8));
  return p;
}

inline std::vector<std::string> SplitLines(const char *text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Tail(const std::vector<std::string> &v,
                                     size_t n) {
  return n >= v.size() ? v : std::vector<std::string>(v.end() - n, v.end());
}

// One scratch folder per test; faults, trace and any loaded picture are
// cleared around each test.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vestrola-engine-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    TestClearFaults();
    TestTrace(FALSE);
    TestGetCounts(&before_);
  }
  void TearDown() override {
    TestClearFaults();
    TestTrace(FALSE);
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << dir_;
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  std::string WriteFile(const std::string &name, const Bytes &bytes) {
    std::string p = Path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              std::streamsize(bytes.size()));
    EXPECT_TRUE(out.good()) << p;
    return p;
  }

  static Bytes ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in),
                 std::istreambuf_iterator<char>());
  }

  static bool Exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
  }

  // No block, lock, file or palette more than before the test.
  void ExpectNothingLeft() {
    TESTCOUNTS now;
    TestGetCounts(&now);
    EXPECT_EQ(now.globalBlocks, before_.globalBlocks);
    EXPECT_EQ(now.globalLocks, before_.globalLocks);
    EXPECT_EQ(now.openFiles, before_.openFiles);
    EXPECT_EQ(now.palettes, before_.palettes);
  }

  // Loads bytes written to a file of the scratch folder.
  WORD Load(const Bytes &bytes, DIBIMAGE *img, const char *name = "in.bmp") {
    return ReadDIBFile(0, WriteFile(name, bytes).c_str(), img);
  }

  static void Release(DIBIMAGE &img) {
    GlobalFree(img.hInfo);
    GlobalFree(img.hBits);
    DeleteObject(img.hPalette);
  }

  std::string dir_;
  TESTCOUNTS before_{};
};
