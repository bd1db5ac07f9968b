// readdib_test.cpp - ReadDIBFile: what a load puts into the record, the
// files it refuses, every failing step by fault injection with what it
// releases and in which order, and files that fuzzing turned up.
#include "bmpfixture.h"

namespace {

using Lines = std::vector<std::string>;

class ReadDIBTest : public EngineTest {
protected:
  // Header block bytes and pixel bytes of a loaded picture.
  static Bytes InfoBytes(const DIBIMAGE &img) {
    const BYTE *p = (const BYTE *)GlobalLock(img.hInfo);
    Bytes b(p, p + GlobalSize(img.hInfo));
    GlobalUnlock(img.hInfo);
    return b;
  }
  static Bytes PixelBytes(const DIBIMAGE &img) {
    const BYTE *p = (const BYTE *)GlobalLock(img.hBits);
    Bytes b(p, p + GlobalSize(img.hBits));
    GlobalUnlock(img.hBits);
    return b;
  }
  static std::vector<PALETTEENTRY> Entries(HPALETTE h) {
    std::vector<PALETTEENTRY> e(GetPaletteEntries(h, 0, 0, nullptr));
    GetPaletteEntries(h, 0, UINT(e.size()), e.data());
    return e;
  }

  // A valid 8-bit 4 x 3 file, 1078 bytes of headers and table.
  static BmpFields EightBit() {
    BmpFields s;
    s.width  = 4;
    s.height = 3;
    s.table  = MakeTable(256, 4);
    s.pixels = Pattern(12);
    return s;
  }
  static BmpFields TwentyFourBit() {
    BmpFields s;
    s.bitCount = 24;
    s.width    = 3;
    s.height   = 2;
    s.pixels   = Pattern(24);
    return s;
  }
};

TEST_F(ReadDIBTest, EightBitLoadsHeaderTablePaletteAndPixels) {
  BmpFields s    = EightBit();
  s.sizeImage    = 999; // never trusted
  s.xPels        = 2835;
  s.yPels        = -7;
  s.clrUsed      = 0;
  s.clrImportant = 5;
  s.planes       = 3; // kept, not tested
  Bytes file     = BuildBmp(s);
  ASSERT_EQ(file.size(), 14u + 40 + 1024 + 12);

  DIBIMAGE img{};
  ASSERT_EQ(Load(file, &img), DIB_OK);
  Bytes info = InfoBytes(img);
  ASSERT_EQ(info.size(), 1064u);
  EXPECT_EQ(GetLE32(info, 0), 40u);  // biSize
  EXPECT_EQ(GetLE32(info, 4), 4u);   // biWidth
  EXPECT_EQ(GetLE32(info, 8), 3u);   // biHeight
  EXPECT_EQ(GetLE16(info, 12), 3u);  // biPlanes
  EXPECT_EQ(GetLE16(info, 14), 8u);  // biBitCount
  EXPECT_EQ(GetLE32(info, 16), 0u);  // biCompression
  EXPECT_EQ(GetLE32(info, 20), 12u); // biSizeImage, computed
  EXPECT_EQ(GetLE32(info, 24), 2835u);
  EXPECT_EQ(GetLE32(info, 28), uint32_t(-7));
  EXPECT_EQ(GetLE32(info, 36), 5u);
  // The table holds the file's bytes unchanged, rgbReserved included.
  EXPECT_TRUE(std::equal(s.table.begin(), s.table.end(), info.begin() + 40));
  EXPECT_EQ(PixelBytes(img), s.pixels);

  std::vector<PALETTEENTRY> pal = Entries(img.hPalette);
  ASSERT_EQ(pal.size(), 256u);
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(pal[i].peBlue, uint8_t(i));
    EXPECT_EQ(pal[i].peGreen, uint8_t(i + 1));
    EXPECT_EQ(pal[i].peRed, uint8_t(i + 2));
    EXPECT_EQ(pal[i].peFlags, 0);
  }
  Release(img);
  ExpectNothingLeft();
}

TEST_F(ReadDIBTest, CallsOfASuccessfulLoad) {
  DIBIMAGE img{};
  std::string path = WriteFile("in.bmp", BuildBmp(EightBit()));
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  EXPECT_EQ(SplitLines(TestTraceText()), (Lines{"_lopen",
                                                "_lread 14",
                                                "GlobalAlloc 0x0042 1064",
                                                "GlobalLock",
                                                "_lread 4",
                                                "_lread 36",
                                                "_lread 1024",
                                                "GlobalAlloc 0x0042 1032",
                                                "GlobalLock",
                                                "CreatePalette",
                                                "GlobalUnlock",
                                                "GlobalFree",
                                                "_llseek",
                                                "GlobalAlloc 0x0002 12",
                                                "GlobalLock",
                                                "_llseek",
                                                "_lread 12",
                                                "GlobalUnlock",
                                                "GlobalUnlock",
                                                "_lclose"}));
  TestTrace(FALSE);
  Release(img);
}

TEST_F(ReadDIBTest, TwentyFourBitHasNoTableAndTheStockPalette) {
  BmpFields s = TwentyFourBit();
  s.clrUsed   = 16;               // announces a table that is not read
  s.gap       = MakeTable(16, 4); // bytes where a table would stand
  s.sizeImage = 1;
  DIBIMAGE img{};
  std::string path = WriteFile("in.bmp", BuildBmp(s));
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  EXPECT_EQ(SplitLines(TestTraceText()),
            (Lines{"_lopen", "_lread 14", "GlobalAlloc 0x0042 1064",
                   "GlobalLock", "_lread 4", "_lread 36", "GetStockObject 15",
                   "_llseek", "GlobalAlloc 0x0002 24", "GlobalLock", "_llseek",
                   "_lread 24", "GlobalUnlock", "GlobalUnlock", "_lclose"}));
  Bytes info = InfoBytes(img);
  EXPECT_EQ(GetLE32(info, 20), 24u); // row stride 12, two rows
  EXPECT_EQ(GetLE32(info, 32), 16u); // biClrUsed kept
  EXPECT_EQ(Bytes(info.begin() + 40, info.end()), Bytes(1024, 0));
  EXPECT_EQ(PixelBytes(img), s.pixels); // from bfOffBits, behind the gap
  EXPECT_EQ(img.hPalette, (HPALETTE)GetStockObject(DEFAULT_PALETTE));
  Release(img);
  ExpectNothingLeft();
}

TEST_F(ReadDIBTest, CoreHeaderIsWidenedToTheFortyByteForm) {
  BmpFields s;
  s.headerSize = 12;
  s.bitCount   = 4;
  s.width      = 5;
  s.height     = -2 & 0xFFFF; // stored as 0xFFFE: a signed 16-bit -2
  s.planes     = 1;
  s.table      = MakeTable(16, 3);
  s.pixels     = Pattern(8);
  Bytes file   = BuildBmp(s);
  ASSERT_EQ(file.size(), 14u + 12 + 48 + 8);
  // A negative core height is out of range, not a top-down picture.
  DIBIMAGE img{};
  EXPECT_EQ(Load(file, &img), DIB_ERR_SIZE);

  s.height         = 2;
  file             = BuildBmp(s);
  std::string path = WriteFile("core.bmp", file);
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  Lines trace = SplitLines(TestTraceText());
  ASSERT_GE(trace.size(), 7u);
  EXPECT_EQ(trace[5], "_lread 8");
  EXPECT_EQ(trace[6], "_lread 48");
  Bytes info = InfoBytes(img);
  EXPECT_EQ(GetLE32(info, 0), 40u);
  EXPECT_EQ(GetLE32(info, 4), 5u);
  EXPECT_EQ(GetLE32(info, 8), 2u);
  EXPECT_EQ(GetLE16(info, 12), 1u);
  EXPECT_EQ(GetLE16(info, 14), 4u);
  EXPECT_EQ(GetLE32(info, 20), 8u); // stride 4, two rows
  for (size_t at : {16, 24, 28, 32, 36})
    EXPECT_EQ(GetLE32(info, at), 0u) << "field at " << at;
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(info[40 + 4 * i], uint8_t(i)) << i;
    EXPECT_EQ(info[41 + 4 * i], uint8_t(i + 1)) << i;
    EXPECT_EQ(info[42 + 4 * i], uint8_t(i + 2)) << i;
    EXPECT_EQ(info[43 + 4 * i], 0) << i;
  }
  EXPECT_EQ(Bytes(info.begin() + 40 + 64, info.end()), Bytes(1064 - 104, 0));
  EXPECT_EQ(Entries(img.hPalette).size(), 16u);
  EXPECT_EQ(PixelBytes(img), s.pixels);

  Release(img);
  ExpectNothingLeft();
}

TEST_F(ReadDIBTest, TableSizeFollowsTheBitCountAlone) {
  const struct {
    uint32_t headerSize;
    uint16_t bits;
    size_t tableBytes, paletteEntries;
  } cases[] = {{40, 1, 8, 2},   {12, 1, 6, 2},      {40, 4, 64, 16},
               {12, 4, 48, 16}, {40, 8, 1024, 256}, {12, 8, 768, 256}};
  for (const auto &c : cases) {
    BmpFields s;
    s.headerSize = c.headerSize;
    s.bitCount   = c.bits;
    s.width      = 1;
    s.height     = 1;
    s.clrUsed    = 3; // ignored
    s.table      = MakeTable(int(c.tableBytes / (c.headerSize == 40 ? 4 : 3)),
                        c.headerSize == 40 ? 4 : 3);
    ASSERT_EQ(s.table.size(), c.tableBytes);
    s.pixels = {0x80, 0, 0, 0};
    DIBIMAGE img{};
    ASSERT_EQ(Load(BuildBmp(s), &img), DIB_OK) << c.bits;
    EXPECT_EQ(Entries(img.hPalette).size(), c.paletteEntries) << c.bits;
    Bytes info  = InfoBytes(img);
    size_t used = 40 + 4 * c.paletteEntries;
    EXPECT_EQ(Bytes(info.begin() + long(used), info.end()),
              Bytes(1064 - used, 0));
    Release(img);
  }
  ExpectNothingLeft();
}

// A 40-byte header's biClrUsed below 2^bits: only that many entries are
// read, the rest of the table is 0 and the palette keeps 2^bits entries;
// the bytes behind the short table are not taken as colours. Values of
// 0 and of 2^bits or more read the whole table.
TEST_F(ReadDIBTest, ShortTableIsReadShort) {
  const struct {
    uint32_t headerSize;
    uint16_t bits;
    uint32_t clrUsed;
    int entriesRead;
  } cases[] = {
      {40, 8, 2, 2},   {40, 8, 20, 20},   {40, 8, 255, 255},
      {40, 8, 0, 256}, {40, 8, 256, 256}, {40, 8, 0xFFFFFFFF, 256},
      {40, 4, 1, 1},   {40, 4, 15, 15},   {40, 1, 1, 1},
      {40, 1, 2, 2},   {124, 8, 3, 3},    {108, 4, 5, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.headerSize) + "/" + std::to_string(c.bits) +
                 " bits, biClrUsed " + std::to_string(c.clrUsed));
    int colors = 1 << c.bits;
    BmpFields s;
    s.headerSize     = c.headerSize;
    s.bitCount       = c.bits;
    s.width          = 2;
    s.height         = 2;
    s.clrUsed        = c.clrUsed;
    s.table          = MakeTable(c.entriesRead, 4);
    s.gap            = Bytes(3, 0xEE); // not colours
    s.pixels         = Pattern(8);
    std::string path = WriteFile("in.bmp", BuildBmp(s));
    DIBIMAGE img{};
    TestTrace(TRUE);
    ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "_lread " + std::to_string(4 * c.entriesRead)),
              trace.end());
    Bytes info = InfoBytes(img);
    Bytes table(info.begin() + 40, info.end());
    Bytes expected = s.table;
    expected.resize(1024, 0);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(GetLE32(info, 32), c.clrUsed); // kept
    std::vector<PALETTEENTRY> pal = Entries(img.hPalette);
    ASSERT_EQ(pal.size(), size_t(colors));
    EXPECT_EQ(pal.back().peRed,
              colors == c.entriesRead ? uint8_t(colors + 1) : 0);
    EXPECT_EQ(PixelBytes(img), s.pixels); // from bfOffBits, behind the gap
    Release(img);
  }

  // A valid 8-bit file with a 2-entry table, far smaller than 1 KB, and
  // the same file cut within those two entries.
  BmpFields s;
  s.clrUsed  = 2;
  s.table    = MakeTable(2, 4);
  s.pixels   = {1, 0, 0, 0};
  Bytes file = BuildBmp(s);
  ASSERT_EQ(file.size(), 14u + 40 + 8 + 4);
  DIBIMAGE img{};
  ASSERT_EQ(Load(file, &img), DIB_OK);
  Release(img);
  file.resize(14 + 40 + 7);
  EXPECT_EQ(Load(file, &img), DIB_ERR_EOF);
  ExpectNothingLeft();
}

struct RefusalCase {
  const char *name;
  Bytes file;
  WORD code;
};

Bytes WithHeaderSize(uint32_t size) {
  BmpFields s;
  s.headerSize = size;
  Bytes b      = BuildBmp(s);
  b.resize(14 + 4);
  Bytes rest = Pattern(200);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

Bytes WithFormat(uint16_t bits, uint32_t compression, int32_t height = 2) {
  BmpFields s;
  s.bitCount    = bits;
  s.compression = compression;
  s.width       = 2;
  s.height      = height;
  s.pixels      = Pattern(16);
  return BuildBmp(s);
}

TEST_F(ReadDIBTest, RefusedFiles) {
  BmpFields valid = EightBit();
  Bytes good      = BuildBmp(valid);
  BmpFields core;
  core.headerSize           = 12;
  core.bitCount             = 16;
  BmpFields v5Fields        = valid;
  v5Fields.headerSize       = 124;
  Bytes v5                  = BuildBmp(v5Fields);
  const RefusalCase cases[] = {
      {"empty", {}, DIB_ERR_EOF},
      {"13 bytes", Bytes(good.begin(), good.begin() + 13), DIB_ERR_EOF},
      {"10-byte BM", Bytes(good.begin(), good.begin() + 10), DIB_ERR_EOF},
      {"not BM", Bytes{'M', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0},
       DIB_ERR_NOTDIB},
      {"ends in header size", Bytes(good.begin(), good.begin() + 16),
       DIB_ERR_EOF},
      {"ends in header", Bytes(good.begin(), good.begin() + 40), DIB_ERR_EOF},
      {"header 64", WithHeaderSize(64), DIB_ERR_NOTDIB},
      {"header 56", WithHeaderSize(56), DIB_ERR_NOTDIB},
      {"header 108 + 64K", WithHeaderSize(0x1006C), DIB_ERR_NOTDIB},
      {"header 124 + 64K", WithHeaderSize(0x1007C), DIB_ERR_NOTDIB},
      {"ends in V5 header", Bytes(v5.begin(), v5.begin() + 14 + 100),
       DIB_ERR_EOF},
      {"ends in V5 table", Bytes(v5.begin(), v5.begin() + 14 + 124 + 1023),
       DIB_ERR_EOF},
      {"header 40 + 64K", WithHeaderSize(0x10028), DIB_ERR_NOTDIB},
      {"header 12 + 64K", WithHeaderSize(0x1000C), DIB_ERR_NOTDIB},
      {"header 0", WithHeaderSize(0), DIB_ERR_NOTDIB},
      {"RLE8 at 4 bits", WithFormat(4, 1), DIB_ERR_COMPRESSED},
      {"RLE8 at 24 bits", WithFormat(24, 1), DIB_ERR_COMPRESSED},
      {"RLE4 at 8 bits", WithFormat(8, 2), DIB_ERR_COMPRESSED},
      {"RLE4 at 1 bit", WithFormat(1, 2), DIB_ERR_COMPRESSED},
      {"top-down RLE8", WithFormat(8, 1, -2), DIB_ERR_COMPRESSED},
      {"top-down RLE4", WithFormat(4, 2, -2), DIB_ERR_COMPRESSED},
      {"8 bit bitfields", WithFormat(8, 3), DIB_ERR_COMPRESSED},
      {"JPEG", WithFormat(24, 4), DIB_ERR_COMPRESSED},
      {"PNG", WithFormat(24, 5), DIB_ERR_COMPRESSED},
      {"16 bit bitfields", WithFormat(16, 3), DIB_ERR_COMPRESSED},
      {"32 bit bitfields", WithFormat(32, 3), DIB_ERR_COMPRESSED},
      {"16 bit", WithFormat(16, 0), DIB_ERR_NOTDIB},
      {"32 bit", WithFormat(32, 0), DIB_ERR_NOTDIB},
      {"2 bit", WithFormat(2, 0), DIB_ERR_NOTDIB},
      {"0 bit", WithFormat(0, 0), DIB_ERR_NOTDIB},
      {"core 16 bit", BuildBmp(core), DIB_ERR_NOTDIB},
      {"ends in table", Bytes(good.begin(), good.begin() + 54 + 1023),
       DIB_ERR_EOF},
  };
  for (const RefusalCase &c : cases) {
    DIBIMAGE img{0x1111, 0x2222, 0x3333};
    std::string path = WriteFile("in.bmp", c.file);
    TestTrace(TRUE);
    EXPECT_EQ(ReadDIBFile(0, path.c_str(), &img), c.code) << c.name;
    // Refused before the header block exists, only the file is closed;
    // after, the block is unlocked and freed first.
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    bool held = std::find(trace.begin(), trace.end(),
                          "GlobalAlloc 0x0042 1064") != trace.end();
    EXPECT_EQ(held, c.file.size() >= 14 && c.file[0] == 'B' && c.file[1] == 'M')
        << c.name;
    EXPECT_EQ(Tail(trace, held ? 3 : 1),
              held ? (Lines{"GlobalUnlock", "GlobalFree", "_lclose"})
                   : Lines{"_lclose"})
        << c.name;
    EXPECT_EQ(img.hInfo, 0x1111) << c.name;
    EXPECT_EQ(img.hBits, 0x2222) << c.name;
    EXPECT_EQ(img.hPalette, 0x3333) << c.name;
    ExpectNothingLeft();
  }
}

TEST_F(ReadDIBTest, MissingFileAllocatesNothing) {
  DIBIMAGE img{};
  TestTrace(TRUE);
  EXPECT_EQ(ReadDIBFile(0, Path("none.bmp").c_str(), &img), DIB_ERR_OPEN);
  EXPECT_EQ(SplitLines(TestTraceText()), Lines{"_lopen"});
  ExpectNothingLeft();
}

// Every failing step, forced by fault injection: its code, what it
// releases and in which order (the trace from the failing call on), and
// nothing left behind.
struct FaultCase {
  const char *name;
  bool twentyFour;
  int allocNth, readNth;
  UINT readResult;
  WORD code;
  Lines tail; // the failing call and everything after it
};

TEST_F(ReadDIBTest, EveryFailingStepReleasesWhatItHolds) {
  const Lines headerRelease = {"GlobalUnlock", "GlobalFree", "_lclose"};
  auto with                 = [](Lines head, const Lines &rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  };
  const FaultCase cases[] = {
      {"file header short",
       false,
       0,
       1,
       13,
       DIB_ERR_EOF,
       {"_lread 14", "_lclose"}},
      {"file header error",
       false,
       0,
       1,
       0xFFFF,
       DIB_ERR_READ,
       {"_lread 14", "_lclose"}},
      {"header block",
       false,
       1,
       0,
       0,
       DIB_ERR_MEMORY,
       {"GlobalAlloc 0x0042 1064", "_lclose"}},
      {"header size short", false, 0, 2, 3, DIB_ERR_EOF,
       with({"_lread 4"}, headerRelease)},
      {"header size error", false, 0, 2, 0xFFFF, DIB_ERR_READ,
       with({"_lread 4"}, headerRelease)},
      {"header short", false, 0, 3, 0, DIB_ERR_EOF,
       with({"_lread 36"}, headerRelease)},
      {"header error", false, 0, 3, 0xFFFF, DIB_ERR_READ,
       with({"_lread 36"}, headerRelease)},
      {"table short", false, 0, 4, 1023, DIB_ERR_EOF,
       with({"_lread 1024"}, headerRelease)},
      {"table error", false, 0, 4, 0xFFFF, DIB_ERR_READ,
       with({"_lread 1024"}, headerRelease)},
      {"palette block", false, 2, 0, 0, DIB_ERR_MEMORY,
       with({"GlobalAlloc 0x0042 1032"}, headerRelease)},
      {"pixel block",
       false,
       3,
       0,
       0,
       DIB_ERR_MEMORY,
       {"GlobalAlloc 0x0002 12", "GlobalUnlock", "GlobalFree", "DeleteObject",
        "_lclose"}},
      {"pixel block, 24 bits",
       true,
       2,
       0,
       0,
       DIB_ERR_MEMORY,
       {"GlobalAlloc 0x0002 24", "GlobalUnlock", "GlobalFree", "DeleteObject",
        "_lclose"}},
      {"pixel error",
       false,
       0,
       5,
       0xFFFF,
       DIB_ERR_READ,
       {"_lread 12", "GlobalUnlock", "GlobalFree", "GlobalUnlock", "GlobalFree",
        "DeleteObject", "_lclose"}},
      {"pixel error, 24 bits",
       true,
       0,
       4,
       0xFFFF,
       DIB_ERR_READ,
       {"_lread 24", "GlobalUnlock", "GlobalFree", "GlobalUnlock", "GlobalFree",
        "DeleteObject", "_lclose"}},
  };
  std::string path8  = WriteFile("in8.bmp", BuildBmp(EightBit()));
  std::string path24 = WriteFile("in24.bmp", BuildBmp(TwentyFourBit()));
  for (const FaultCase &c : cases) {
    DIBIMAGE img{0x1111, 0x2222, 0x3333};
    TestClearFaults();
    if (c.allocNth)
      TestFailGlobalAlloc(c.allocNth);
    if (c.readNth)
      TestFailRead(c.readNth, c.readResult);
    TestTrace(TRUE);
    EXPECT_EQ(ReadDIBFile(0, (c.twentyFour ? path24 : path8).c_str(), &img),
              c.code)
        << c.name;
    EXPECT_EQ(Tail(SplitLines(TestTraceText()), c.tail.size()), c.tail)
        << c.name;
    TestTrace(FALSE);
    EXPECT_EQ(img.hInfo, 0x1111) << c.name;
    EXPECT_EQ(img.hBits, 0x2222) << c.name;
    EXPECT_EQ(img.hPalette, 0x3333) << c.name;
    ExpectNothingLeft();
  }
}

// Pixel data that ends early: the warning, then success with the picture
// kept; the part the file did not hold is 0, not whatever the memory held
// before. The block is first given back dirty so that a missing clear
// would show.
TEST_F(ReadDIBTest, ShortPixelDataWarnsAndZeroesTheRest) {
  BmpFields s;
  s.width  = 64;
  s.height = 16; // 1024 bytes of pixels at 8 bits
  s.table  = MakeTable(256, 4);
  s.pixels = Pattern(300);
  struct Case {
    const char *name;
    Bytes file;
    size_t kept;
  };
  BmpFields beyond   = s;
  beyond.offBits     = 5000; // at or beyond the end: the first read is short
  const Case cases[] = {{"cut", BuildBmp(s), 300},
                        {"offset beyond end", BuildBmp(beyond), 0}};
  for (const Case &c : cases) {
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 1024);
    ASSERT_NE(dirty, 0);
    memset(GlobalLock(dirty), 0xA5, 1024);
    GlobalUnlock(dirty);
    GlobalFree(dirty);

    DIBIMAGE img{};
    std::string path = WriteFile("short.bmp", c.file);
    TestTrace(TRUE);
    ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK) << c.name;
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    EXPECT_EQ(Tail(trace, 5),
              (Lines{"_lread 1024", "MessageBox", "GlobalUnlock",
                     "GlobalUnlock", "_lclose"}))
        << c.name;
    Bytes pixels = PixelBytes(img);
    ASSERT_EQ(pixels.size(), 1024u);
    Bytes expected(1024, 0);
    std::copy(s.pixels.begin(), s.pixels.begin() + long(c.kept),
              expected.begin());
    EXPECT_EQ(pixels, expected) << c.name;
    Release(img);
  }
  ExpectNothingLeft();
}

TEST_F(ReadDIBTest, ShortChunkInTheMiddleStopsTheRead) {
  BmpFields s;
  s.width          = 256;
  s.height         = 512; // 131072 bytes: four chunks
  s.table          = MakeTable(256, 4);
  s.pixels         = Pattern(131072);
  std::string path = WriteFile("in.bmp", BuildBmp(s));
  TestFailRead(4 + 2, 100); // the second pixel chunk stores 100 bytes
  DIBIMAGE img{};
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  Lines trace = SplitLines(TestTraceText());
  TestTrace(FALSE);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "_lread 32768"), 2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "MessageBox"), 1);
  Bytes pixels = PixelBytes(img);
  Bytes expected(131072, 0);
  std::copy(s.pixels.begin(), s.pixels.begin() + 32768 + 100, expected.begin());
  EXPECT_TRUE(pixels == expected);
  Release(img);
  ExpectNothingLeft();
}

// A file long enough when the reader measures it has a pixel block that
// is not cleared first, and may be one a picture used before; should the
// file then shrink (a short chunk), what it no longer holds is 0 all the
// same.
TEST_F(ReadDIBTest, FileThatShrinksAfterItWasMeasuredEndsInZeros) {
  BmpFields s;
  s.width          = 1024;
  s.height         = 1024; // a megabyte of pixels: a block of its own
  s.table          = MakeTable(256, 4);
  s.pixels         = Pattern(1u << 20);
  std::string path = WriteFile("in.bmp", BuildBmp(s));
  DIBIMAGE first{};
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &first), DIB_OK);
  EXPECT_TRUE(PixelBytes(first) == s.pixels);
  Release(first);

  TestFailRead(4 + 3, 100); // the third pixel chunk stores 100 bytes
  DIBIMAGE img{};
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  Lines trace = SplitLines(TestTraceText());
  TestTrace(FALSE);
  EXPECT_EQ(
      std::count(trace.begin(), trace.end(), "GlobalAlloc 0x0002 1048576"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "MessageBox"), 1);
  Bytes expected(1u << 20, 0);
  std::copy(s.pixels.begin(), s.pixels.begin() + 2 * 32768 + 100,
            expected.begin());
  EXPECT_TRUE(PixelBytes(img) == expected);
  Release(img);
  ExpectNothingLeft();
}

TEST_F(ReadDIBTest, LongerPixelDataReadsOnlyTheComputedSize) {
  BmpFields s = TwentyFourBit();
  s.pixels    = Pattern(100);
  DIBIMAGE img{};
  ASSERT_EQ(Load(BuildBmp(s), &img), DIB_OK);
  EXPECT_EQ(PixelBytes(img), Bytes(s.pixels.begin(), s.pixels.begin() + 24));
  Release(img);
  ExpectNothingLeft();
}

// 640 x 480 at 8 bits: 307200 bytes in nine chunks of 32768 and one of
// 12288, into one block; row 102 runs across the first 64 KB boundary.
TEST_F(ReadDIBTest, LargePictureIsReadInChunksIntoOneBlock) {
  BmpFields s;
  s.width          = 640;
  s.height         = 480;
  s.table          = MakeTable(256, 4);
  s.pixels         = Pattern(307200);
  std::string path = WriteFile("big.bmp", BuildBmp(s));
  DIBIMAGE img{};
  TestTrace(TRUE);
  ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), DIB_OK);
  Lines trace = SplitLines(TestTraceText());
  TestTrace(FALSE);
  Lines reads;
  for (const std::string &l : trace)
    if (l.rfind("_lread", 0) == 0)
      reads.push_back(l);
  Lines expected = {"_lread 14", "_lread 4", "_lread 36", "_lread 1024"};
  expected.insert(expected.end(), 9, "_lread 32768");
  expected.push_back("_lread 12288");
  EXPECT_EQ(reads, expected);
  EXPECT_EQ(GlobalSize(img.hBits), 307200u);
  Bytes pixels = PixelBytes(img);
  EXPECT_TRUE(pixels == s.pixels);
  EXPECT_LT(102 * 640, 65536);
  EXPECT_GT(103 * 640, 65536);
  Release(img);
  ExpectNothingLeft();
}

// A picture outside 1..32767 pixels across and down, or with rows above
// 65532 bytes, is refused once the format is known: before its colour
// table is read or a pixel block allocated, with only the header block
// and the file to give back. The 62-byte 24-bit file whose width is
// 0x0AAAAAAB, and the 4-wide one of 357913942 rows, wrap the 32-bit size
// to a tiny block.
TEST_F(ReadDIBTest, OutOfRangePicturesAreRefusedAtLoad) {
  const struct {
    uint32_t headerSize;
    uint16_t bits;
    int32_t width, height;
    WORD code;
  } cases[] = {
      {40, 24, 0x0AAAAAAB, 1, DIB_ERR_SIZE},
      {40, 24, 4, 357913942, DIB_ERR_SIZE},
      {40, 8, 0, 5, DIB_ERR_SIZE},
      {40, 8, 5, 0, DIB_ERR_SIZE},
      {40, 8, -1, 2, DIB_ERR_SIZE},
      {40, 8, 32768, 1, DIB_ERR_SIZE},
      {40, 8, 1, 32768, DIB_ERR_SIZE},
      {40, 8, 1, -32768, DIB_ERR_SIZE}, // top-down, one row too many
      {40, 8, 1, INT32_MIN, DIB_ERR_SIZE},
      {40, 24, 21845, 1, DIB_ERR_SIZE}, // rows of 65536 bytes
      {124, 8, 0x40000000, 1, DIB_ERR_SIZE},
      {108, 4, 3, -40000, DIB_ERR_SIZE},
      {12, 8, 0x8000, 1, DIB_ERR_SIZE}, // core sizes are signed 16-bit
      {12, 8, 1, 0xFFFF, DIB_ERR_SIZE},
      {12, 1, 0, 1, DIB_ERR_SIZE},
      {40, 24, 21844, 1, DIB_OK}, // rows of 65532 bytes
      {40, 8, 32767, 1, DIB_OK},
      {40, 1, 1, 32767, DIB_OK},
      {40, 1, 1, -32767, DIB_OK},
      {12, 8, 32767, 1, DIB_OK},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.headerSize) + ": " + std::to_string(c.width) +
                 " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.bits));
    BmpFields s;
    s.headerSize = c.headerSize;
    s.bitCount   = c.bits;
    s.width      = c.width;
    s.height     = c.height;
    int entry    = c.headerSize == 12 ? 3 : 4;
    if (c.bits <= 8)
      s.table = MakeTable(1 << c.bits, entry);
    if (c.code == DIB_OK)
      s.pixels = Pattern(size_t(DIBRowStride(c.width, c.bits)) *
                         size_t(c.height < 0 ? -c.height : c.height));
    DIBIMAGE img{0x1111, 0x2222, 0x3333};
    std::string path = WriteFile("in.bmp", BuildBmp(s));
    TestTrace(TRUE);
    ASSERT_EQ(ReadDIBFile(0, path.c_str(), &img), c.code);
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    if (c.code == DIB_OK) {
      EXPECT_EQ(PixelBytes(img).size(), s.pixels.size());
      Release(img);
      continue;
    }
    // The header is the last thing read; the header block is all that was
    // allocated.
    std::string lastRead = IsLaterHeader(c.headerSize)
                               ? "_lread " + std::to_string(c.headerSize - 40)
                           : c.headerSize == 12 ? "_lread 8"
                                                : "_lread 36";
    EXPECT_EQ(Tail(trace, 4),
              (Lines{lastRead, "GlobalUnlock", "GlobalFree", "_lclose"}));
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string &l) {
                              return l.rfind("GlobalAlloc", 0) == 0;
                            }),
              1);
    EXPECT_EQ(img.hInfo, 0x1111);
    EXPECT_EQ(img.hBits, 0x2222);
    EXPECT_EQ(img.hPalette, 0x3333);
  }
  ExpectNothingLeft();
}

} // namespace
