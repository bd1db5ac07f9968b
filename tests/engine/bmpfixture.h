// bmpfixture.h - colour tables and pixel patterns for BMP files built by
// bmpbuild.h, a scratch folder per test, and checks that an engine call
// left nothing allocated or open.
#pragma once

#include "bmpbuild.h"
#include "dib.h"
#include "folder.h"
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
    ASSERT_TRUE(scratch_.Make("vestrola-engine-"));
    dir_ = scratch_.path();
    TestClearFaults();
    TestTrace(FALSE);
    TestGetCounts(&before_);
  }
  void TearDown() override {
    TestClearFaults();
    TestTrace(FALSE);
    if (!scratch_.Remove())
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

  ScratchFolder scratch_;
  std::string dir_;
  TESTCOUNTS before_{};
};
