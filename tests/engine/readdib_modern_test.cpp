// readdib_modern_test.cpp - the files today's tools write: V4 and V5
// headers, top-down rows, RLE8 and RLE4 streams, and offsets past 2 GB.
// Each loads as the same picture stored plain, bottom-up, with a 40-byte
// header: the same header block, the same pixel block, the same output.
#include "bmpfixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

class ModernDIBTest : public EngineTest {
protected:
  static Bytes Block(HGLOBAL h) {
    const BYTE *p = (const BYTE *)GlobalLock(h);
    Bytes b(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return b;
  }

  struct Loaded {
    WORD code = 0;
    Bytes info, pixels;
    std::vector<Bytes> outputs; // one per size converted to
    int warnings = 0;
  };

  // Loads a file, keeps its blocks, and converts it to the same size and
  // to two others.
  Loaded LoadAndConvert(const Bytes &file, const std::string &name) {
    Loaded r;
    DIBIMAGE img{};
    std::string path = WriteFile(name, file);
    TestTrace(TRUE);
    r.code      = ReadDIBFile(0, path.c_str(), &img);
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    r.warnings = int(std::count(trace.begin(), trace.end(), "MessageBox"));
    if (r.code != DIB_OK)
      return r;
    r.info   = Block(img.hInfo);
    r.pixels = Block(img.hBits);
    LONG w = LONG(GetLE32(r.info, 4)), h = LONG(GetLE32(r.info, 8));
    const LONG sizes[][2] = {{w, h}, {7, 5}, {2 * w + 1, 3}};
    std::string out       = Path("out-" + name);
    for (const auto &s : sizes) {
      EXPECT_EQ(WriteScaledDIBFile(out.c_str(), &img, s[0], s[1]), DIB_OK);
      r.outputs.push_back(ReadFile(out));
    }
    Release(img);
    return r;
  }

  // Expects a file to load and convert exactly as its plain form does.
  void ExpectSameAsPlain(const Bytes &file, const BmpFields &plain,
                         int warnings = 0) {
    Loaded got  = LoadAndConvert(file, "file.bmp");
    Loaded want = LoadAndConvert(BuildBmp(plain), "plain.bmp");
    ASSERT_EQ(got.code, DIB_OK);
    ASSERT_EQ(want.code, DIB_OK);
    EXPECT_EQ(got.warnings, warnings);
    EXPECT_EQ(GetLE32(got.info, 0), 40u); // biSize
    EXPECT_EQ(GetLE32(got.info, 16), 0u); // biCompression
    EXPECT_TRUE(int32_t(GetLE32(got.info, 8)) > 0);
    EXPECT_EQ(got.info, want.info);
    EXPECT_EQ(got.pixels, want.pixels);
    EXPECT_EQ(got.outputs, want.outputs);
  }

  static BmpFields Plain(uint16_t bits, int32_t width, int32_t height,
                         const Bytes &pixels) {
    BmpFields s;
    s.bitCount     = bits;
    s.width        = width;
    s.height       = height;
    s.xPels        = 3780;
    s.yPels        = 2835;
    s.clrImportant = bits <= 8 ? 2 : 0;
    if (bits <= 8)
      s.table = MakeTable(1 << bits, 4);
    s.pixels = pixels;
    return s;
  }

  // The rows of a bottom-up pixel block in the opposite order.
  static Bytes RowsTurned(const Bytes &pixels, size_t stride) {
    Bytes t;
    for (size_t row = pixels.size() / stride; row-- > 0;)
      t.insert(t.end(), pixels.begin() + long(row * stride),
               pixels.begin() + long((row + 1) * stride));
    return t;
  }
};

// 108- and 124-byte headers at every depth, bottom-up and top-down, and
// top-down 40-byte headers: the picture stored plain.
TEST_F(ModernDIBTest, LaterHeadersAndTopDownRowsReadAsPlain) {
  for (uint16_t bits : {1, 4, 8, 24}) {
    for (uint32_t header : {40u, 108u, 124u}) {
      for (bool topDown : {false, true}) {
        if (header == 40 && !topDown)
          continue; // that is the plain form itself
        SCOPED_TRACE(std::to_string(header) + "-byte header, " +
                     std::to_string(bits) + " bits" +
                     (topDown ? ", top-down" : ""));
        size_t stride   = size_t(DIBRowStride(5, bits));
        BmpFields plain = Plain(bits, 5, 3, Pattern(stride * 3, uint8_t(bits)));
        BmpFields s     = plain;
        s.headerSize    = header;
        if (topDown) {
          s.height = -3;
          s.pixels = RowsTurned(plain.pixels, stride);
        }
        ExpectSameAsPlain(BuildBmp(s), plain);
      }
    }
  }
}

// A top-down file whose pixel data ends early is missing its bottom rows:
// they stay 0, and the rows it holds are in their places.
TEST_F(ModernDIBTest, ShortTopDownFileLosesItsBottomRows) {
  BmpFields s = Plain(8, 4, 4, Pattern(16));
  s.height    = -4;
  s.pixels.resize(10); // the top two rows and half the third
  Bytes top = s.pixels;
  Bytes want(16, 0);
  std::copy(top.begin(), top.begin() + 4, want.begin() + 12); // top row
  std::copy(top.begin() + 4, top.begin() + 8, want.begin() + 8);
  std::copy(top.begin() + 8, top.begin() + 10, want.begin() + 4);
  BmpFields plain = Plain(8, 4, 4, want);
  ExpectSameAsPlain(BuildBmp(s), plain, 1);
}

struct RleCase {
  const char *name;
  uint16_t bits;
  int32_t width, height;
  Bytes stream;
  Bytes pixels; // the plain bottom-up block it decodes to
  int warnings;
};

// Every escape, odd literal runs and their padding, runs and moves that
// overflow a row or the picture, and streams that end early.
TEST_F(ModernDIBTest, RunLengthStreamsDecodeToThePlainPicture) {
  const RleCase cases[] = {
      {"RLE8 runs, literal of 3, delta, line and bitmap end",
       8,
       4,
       3,
       {3, 0x11, 0,    0,             // row 0: a run of 3, line end
        0, 3,    0x21, 0x22, 0x23, 0, // row 1: 3 literal bytes, padded
        1, 0x24, 0,    0,             // a run of 1, line end
        0, 2,    1,    0,    2,    0x31, 0, 1}, // row 2: right by 1, a run, end
       {0x11, 0x11, 0x11, 0, 0x21, 0x22, 0x23, 0x24, 0, 0x31, 0x31, 0},
       0},
      {"RLE8 delta up a row, literal of 5 overflowing the row",
       8,
       4,
       3,
       {0, 2, 2, 1, 2, 0x55, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1},
       {0, 0, 0, 0, 0, 0, 0x55, 0x55, 1, 2, 3, 4},
       0},
      {"RLE8 run past the row's end, delta beyond the last row",
       8,
       4,
       3,
       {10, 0x77, 0, 2, 0, 5, 4, 0x99, 0, 1},
       {0x77, 0x77, 0x77, 0x77, 0, 0, 0, 0, 0, 0, 0, 0},
       0},
      {"RLE8 delta far right, then a run",
       8,
       4,
       2,
       {0, 2, 255, 0, 3, 0x44, 0, 0, 2, 0x45, 0, 1},
       {0, 0, 0, 0, 0x45, 0x45, 0, 0},
       0},
      {"RLE8 line end beyond the last row",
       8,
       4,
       1,
       {4, 0x12, 0, 0, 4, 0x34, 0, 1},
       {0x12, 0x12, 0x12, 0x12},
       0},
      {"RLE8 no end-of-bitmap mark after the last row",
       8,
       2,
       2,
       {2, 1, 0, 0, 2, 2},
       {1, 1, 0, 0, 2, 2, 0, 0},
       1},
      {"RLE8 cut in a run",
       8,
       4,
       2,
       {4, 0x12, 0, 0, 2},
       {0x12, 0x12, 0x12, 0x12, 0, 0, 0, 0},
       1},
      {"RLE8 cut in a literal", 8, 4, 1, {0, 4, 1, 2}, {1, 2, 0, 0}, 1},
      {"RLE8 cut in a delta", 8, 4, 1, {1, 9, 0, 2, 1}, {9, 0, 0, 0}, 1},
      {"RLE8 empty stream", 8, 4, 1, {}, {0, 0, 0, 0}, 1},
      {"RLE4 odd runs, even literal, delta",
       4,
       5,
       2,
       {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 1, 0x67, 0, 1},
       {0x12, 0x12, 0x10, 0, 0x34, 0x50, 0x60, 0},
       0},
      {"RLE4 literal of 5 pixels, padded",
       4,
       5,
       1,
       {0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 1},
       {0xAB, 0xCD, 0xE0, 0},
       0},
      {"RLE4 run past the row's end",
       4,
       3,
       2,
       {7, 0x9A, 0, 0, 0, 7, 0x12, 0x34, 0x56, 0x70, 0, 1},
       {0x9A, 0x90, 0, 0, 0x12, 0x30, 0, 0},
       0},
      {"RLE4 cut in a literal", 4, 8, 1, {0, 6, 0x12}, {0x12, 0, 0, 0}, 1},
  };
  for (const RleCase &c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields plain = Plain(c.bits, c.width, c.height, c.pixels);
    BmpFields s     = plain;
    s.compression   = c.bits == 8 ? 1 : 2;
    s.sizeImage     = uint32_t(c.stream.size());
    s.pixels        = c.stream;
    ExpectSameAsPlain(BuildBmp(s), plain, c.warnings);
  }
}

// A stream longer than one read piece, with runs and literals straddling
// the pieces' ends, behind a V5 header as ImageMagick writes it.
TEST_F(ModernDIBTest, LongStreamAcrossReadPieces) {
  const int32_t width = 600, height = 100;
  Bytes stream, pixels(size_t(width) * height, 0);
  for (int y = 0; y < height; y++) {
    uint8_t *row = pixels.data() + size_t(y) * width;
    int x        = 0;
    for (int lit : {255, 251}) {
      stream.push_back(0);
      stream.push_back(uint8_t(lit));
      for (int i = 0; i < lit; i++, x++)
        stream.push_back(row[x] = uint8_t(x * 3 + y));
      stream.push_back(0); // pad
    }
    stream.push_back(uint8_t(width - x));
    stream.push_back(uint8_t(y));
    std::fill(row + x, row + width, uint8_t(y));
    stream.push_back(0);
    stream.push_back(0);
  }
  stream.push_back(0);
  stream.push_back(1);
  ASSERT_GT(stream.size(), 32768u + 1000);
  BmpFields plain  = Plain(8, width, height, pixels);
  BmpFields s      = plain;
  s.headerSize     = 124;
  s.compression    = 1;
  s.pixels         = stream;
  std::string path = WriteFile("long.bmp", BuildBmp(s));
  DIBIMAGE img{};
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  Lines trace = SplitLines(TestTraceText());
  TestTrace(FALSE);
  // The block starts zeroed; the stream goes through a working block in
  // pieces of 32768 bytes.
  const Lines tail = {"GlobalAlloc 0x0042 60000",
                      "GlobalLock",
                      "_llseek",
                      "GlobalAlloc 0x0002 32768",
                      "GlobalLock",
                      "_lread 32768",
                      "_lread 32768",
                      "GlobalUnlock",
                      "GlobalFree",
                      "GlobalUnlock",
                      "GlobalUnlock",
                      "_lclose"};
  EXPECT_EQ(Tail(trace, tail.size()), tail);
  EXPECT_TRUE(Block(img.hBits) == pixels);
  Release(img);
  ExpectSameAsPlain(BuildBmp(s), plain);
  ExpectNothingLeft();
}

// A read error inside the stream, and no memory for the working block:
// the load fails and gives back everything.
TEST_F(ModernDIBTest, RunLengthFailuresReleaseEverything) {
  BmpFields s      = Plain(8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 1});
  s.compression    = 1;
  std::string path = WriteFile("rle.bmp", BuildBmp(s));
  const struct {
    const char *name;
    int allocNth, readNth;
    WORD code;
    Lines tail;
  } cases[] = {
      {"read error",
       0,
       5,
       DIB_ERR_READ,
       {"_lread 32768", "GlobalUnlock", "GlobalFree", "GlobalUnlock",
        "GlobalFree", "GlobalUnlock", "GlobalFree", "DeleteObject", "_lclose"}},
      {"no working block",
       4,
       0,
       DIB_ERR_MEMORY,
       {"GlobalAlloc 0x0002 32768", "GlobalUnlock", "GlobalFree",
        "GlobalUnlock", "GlobalFree", "DeleteObject", "_lclose"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DIBIMAGE img{0x1111, 0x2222, 0x3333};
    TestClearFaults();
    if (c.allocNth)
      TestFailGlobalAlloc(c.allocNth);
    if (c.readNth)
      TestFailRead(c.readNth, 0xFFFF);
    TestTrace(TRUE);
    EXPECT_EQ(ReadDIBFile(0, path.c_str(), &img), c.code);
    EXPECT_EQ(Tail(SplitLines(TestTraceText()), c.tail.size()), c.tail);
    TestTrace(FALSE);
    EXPECT_EQ(img.hInfo, 0x1111);
    ExpectNothingLeft();
  }
}

// bfOffBits is unsigned: an offset of 2^31 or more lies beyond the end,
// so the pixels are missing (the warning, then zeros), not taken from
// behind the colour table.
TEST_F(ModernDIBTest, OffsetsFrom2GBOnAreBeyondTheEnd) {
  for (uint32_t compression : {0u, 1u}) {
    for (uint32_t off : {0x80000000u, 0xFFFFFFF0u}) {
      SCOPED_TRACE(std::to_string(compression) + " at " + std::to_string(off));
      BmpFields s   = Plain(8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 1});
      s.compression = compression;
      s.offBits     = off;
      Loaded got    = LoadAndConvert(BuildBmp(s), "far.bmp");
      ASSERT_EQ(got.code, DIB_OK);
      EXPECT_EQ(got.warnings, 1);
      EXPECT_EQ(got.pixels, Bytes(8, 0));
    }
  }
  ExpectNothingLeft();
}

} // namespace
