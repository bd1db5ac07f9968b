// dibimage_test.cpp - the row-stride rule, the texts of the result codes
// and the release of the current picture.
#include "bmpfixture.h"

namespace {

// Rows are rounded up to whole 4-byte units: 33 pixels at 1 bit give 33 + 31 = 64, /8 = 8 bytes.
// At 21844 pixels of 24 bits the product is 524256, so it needs more than 16 bits.
TEST(DIBRowStride, Table) {
  const struct {
    LONG width;
    WORD bits;
    LONG stride;
  } cases[] = {
      {1, 1, 4},    {32, 1, 4},    {33, 1, 8},         {9, 4, 8},
      {5, 8, 8},    {3, 24, 12},   {640, 24, 1920},    {640, 8, 640},
      {640, 1, 80}, {800, 4, 400}, {21844, 24, 65532}, {0, 8, 0},
      {-1, 8, 0},  // -8 + 31 = 23, /8 = 2, low bits cleared: 0
      {-5, 8, -4}, // -40 + 31 = -9, shifted down to -2, then -4
  };
  for (const auto &c : cases)
    EXPECT_EQ(DIBRowStride(c.width, c.bits), c.stride)
        << c.width << " px at " << c.bits << " bits";
}

TEST(ErrorText, EveryCodeHasItsText) {
  const char *const expected[] = {
      "Error",
      "The file was not found or could not be opened",
      "An error occurred while the file was being read",
      "The end of the file was encountered unexpectedly",
      "Unsupported file format (file does not contain a DIB)",
      "Unsupported file format (DIB is compressed)",
      "Insufficient memory",
      "Error creating output file",
      "An error occurred while the file was being written",
      "Disk full error",
      ("The bitmap must be 1 to 32767 pixels wide and high, with rows of at "
       "most 65532 bytes"),
  };
  // Ties the list to the number of codes: a code added without its text here stops the build, and
  // the loop below cannot run past the array.
  static_assert(sizeof expected / sizeof *expected == DIB_ERR_COUNT, "");
  for (int code = 0; code < DIB_ERR_COUNT; code++)
    EXPECT_STREQ(g_szErrorText[code], expected[code]) << code;
  EXPECT_STREQ(g_szWarningCaption, "Warning");
  EXPECT_STREQ(g_szWarningText,
               "The end of the file was encountered unexpectedly. This "
               "probably means there is an error in the bitmap which could "
               "prevent the image from displaying properly.");
}

using FreeDIBTest = EngineTest;

TEST_F(FreeDIBTest, WithoutAPictureTouchesNothing) {
  g_bImageLoaded = 0;
  // Made-up handles: with the flag at 0 FreeDIB must not pass them on, and the empty trace shows
  // that it made no traced call.
  g_Image        = DIBIMAGE{0x1111, 0x2222, 0x3333};
  TestTrace(TRUE);
  FreeDIB();
  EXPECT_STREQ(TestTraceText(), "");
  EXPECT_EQ(g_bImageLoaded, 0);
}

TEST_F(FreeDIBTest, ReleasesInfoBitsPaletteInOrder) {
  BmpFields s;
  s.width  = 2;
  s.height = 2;
  s.table  = MakeTable(256, 4);
  s.pixels = Pattern(8);
  ASSERT_EQ(Load(BuildBmp(s), &g_Image), DIB_OK);
  g_bImageLoaded = 1;
  // Tracing starts after the load, so the trace holds FreeDIB's calls alone.
  TestTrace(TRUE);
  FreeDIB();
  EXPECT_EQ(
      SplitLines(TestTraceText()),
      (std::vector<std::string>{"GlobalFree", "GlobalFree", "DeleteObject"}));
  // The cleared flag makes a second FreeDIB do nothing, so the handles are not released twice.
  EXPECT_EQ(g_bImageLoaded, 0);
  ExpectNothingLeft();
}

// A 24-bit picture's palette is the stock one: FreeDIB's DeleteObject
// leaves it intact, and the next 24-bit load gets the same one again.
TEST_F(FreeDIBTest, StockPaletteSurvives) {
  BmpFields s;
  s.bitCount     = 24;
  s.width        = 3;
  s.height       = 2;
  // Three pixels of 3 bytes are 9, padded to 12; two rows make 24.
  s.pixels       = Pattern(24);
  HPALETTE stock = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  // With a null buffer the call returns the palette's entry count, used here as a sign that the
  // palette is still alive.
  UINT entries   = GetPaletteEntries(stock, 0, 0, nullptr);
  ASSERT_GT(entries, 0u);
  // The second round loads after FreeDIB has already run once on the stock palette.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(Load(BuildBmp(s), &g_Image), DIB_OK);
    g_bImageLoaded = 1;
    EXPECT_EQ(g_Image.hPalette, stock);
    FreeDIB();
    EXPECT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), entries);
  }
  ExpectNothingLeft();
}

} // namespace
