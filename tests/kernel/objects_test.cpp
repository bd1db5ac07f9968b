// objects_test.cpp - the GDI object table: stock objects, palettes, pens,
// brushes, fonts, bitmaps, deletion and the counts by kind.
#include "gdiobj/gdiobj.h"
#include "hooks.h"
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Compares the object count and the global block count before and after each test. DCs are not
// part of gdiObjects, so a test that adds one must remove it itself.
class ObjectsTest : public ::testing::Test {
protected:
  void SetUp() override { TestGetCounts(&before_); }
  void TearDown() override {
    TESTCOUNTS after;
    TestGetCounts(&after);
    EXPECT_EQ(after.gdiObjects, before_.gdiObjects) << "object leaked";
    EXPECT_EQ(after.globalBlocks, before_.globalBlocks);
  }
  TESTCOUNTS before_{};
};

TEST_F(ObjectsTest, StockObjectsAreStableAndSurviveDeleteObject) {
  struct {
    int index;
    int type;
  } const cases[] = {
      {WHITE_BRUSH, OBJ_BRUSH},    {LTGRAY_BRUSH, OBJ_BRUSH},
      {GRAY_BRUSH, OBJ_BRUSH},     {DKGRAY_BRUSH, OBJ_BRUSH},
      {BLACK_BRUSH, OBJ_BRUSH},    {NULL_BRUSH, OBJ_BRUSH},
      {WHITE_PEN, OBJ_PEN},        {BLACK_PEN, OBJ_PEN},
      {NULL_PEN, OBJ_PEN},         {OEM_FIXED_FONT, OBJ_FONT},
      {ANSI_FIXED_FONT, OBJ_FONT}, {ANSI_VAR_FONT, OBJ_FONT},
      {SYSTEM_FONT, OBJ_FONT},     {DEVICE_DEFAULT_FONT, OBJ_FONT},
      {DEFAULT_PALETTE, OBJ_PAL},  {SYSTEM_FIXED_FONT, OBJ_FONT},
  };
  for (const auto &c : cases) {
    HGDIOBJ h = GetStockObject(c.index);
    ASSERT_NE(h, 0) << c.index;
    win16::GdiObject *o = win16::FindGdiObject(h);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, c.type) << c.index;
    EXPECT_TRUE(o->stock);
    // Deleting a stock object reports success but does nothing: the handle, the object behind it
    // and its address all stay as they were. RemoveGdiObject, which works on the table directly,
    // refuses instead and returns FALSE.
    EXPECT_TRUE(DeleteObject(h)) << c.index;
    EXPECT_EQ(GetStockObject(c.index), h) << "same handle again";
    EXPECT_EQ(win16::FindGdiObject(h), o) << "still alive";
    EXPECT_FALSE(win16::RemoveGdiObject(h));
  }
  // Index 9 is a gap inside the stock range, and 17 is the first value past SYSTEM_FIXED_FONT.
  for (int bad : {-1, 9, 17, 1000})
    EXPECT_EQ(GetStockObject(bad), 0) << bad;
}

TEST_F(ObjectsTest, StockColours) {
  struct {
    int index;
    int style;
    COLORREF color;
  } const brushes[] = {
      {WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255)},
      {LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192)},
      {GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128)},
      {DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64)},
      {BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0)},
      {NULL_BRUSH, BS_NULL, 0},
  };
  for (const auto &b : brushes) {
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(GetStockObject(b.index), sizeof lb, &lb),
              int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, b.style) << b.index;
    EXPECT_EQ(lb.lbColor, b.color) << b.index;
  }
  LOGPEN lp{};
  GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp);
  EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
  GetObject(GetStockObject(NULL_PEN), sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, PS_NULL);

  HPALETTE pal = GetStockObject(DEFAULT_PALETTE);
  WORD n       = 0;
  // For a palette GetObject gives only the number of entries, as a WORD, hence the 2 bytes. The
  // colours have to be read through GetPaletteEntries.
  EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
  EXPECT_EQ(n, 20);
  PALETTEENTRY e[20];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 20, e), 20u);
  // Leaves out the flags of an entry so that only its colour is compared.
  auto rgb = [](const PALETTEENTRY &p) {
    return RGB(p.peRed, p.peGreen, p.peBlue);
  };
  EXPECT_EQ(rgb(e[0]), RGB(0, 0, 0));
  EXPECT_EQ(rgb(e[7]), RGB(192, 192, 192));
  EXPECT_EQ(rgb(e[8]), RGB(192, 220, 192));
  EXPECT_EQ(rgb(e[9]), RGB(166, 202, 240));
  EXPECT_EQ(rgb(e[10]), RGB(255, 251, 240));
  EXPECT_EQ(rgb(e[11]), RGB(160, 160, 164));
  EXPECT_EQ(rgb(e[13]), RGB(255, 0, 0));
  EXPECT_EQ(rgb(e[19]), RGB(255, 255, 255));

  LOGFONT lf{};
  EXPECT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf),
            int(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "System");
}

TEST_F(ObjectsTest, PaletteRoundTripsThroughGetPaletteEntries) {
  // LOGPALETTE already contains one entry, so 255 more of 4 bytes each make room for 256.
  std::vector<unsigned char> buf(sizeof(LOGPALETTE) + 255 * 4);
  auto *lp          = reinterpret_cast<LOGPALETTE *>(buf.data());
  lp->palVersion    = 0x300;
  lp->palNumEntries = 256;
  // Each entry gets a colour of its own, with the blue part cut to a byte: entry 100 is (100, 155,
  // 44), because 300 - 256 = 44. The nearest-colour checks below rely on this.
  for (int i = 0; i < 256; ++i)
    lp->palPalEntry[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
  TestTrace(TRUE);
  HPALETTE h = CreatePalette(lp);
  TestTrace(FALSE);
  EXPECT_STREQ(TestTraceText(), "CreatePalette");
  ASSERT_NE(h, 0);
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.palettes, before_.palettes + 1);

  std::vector<PALETTEENTRY> out(256);
  // Asking for more entries than there are gives just those that exist, here 256 of 300.
  EXPECT_EQ(GetPaletteEntries(h, 0, 300, out.data()), 256u);
  EXPECT_EQ(memcmp(out.data(), lp->palPalEntry, 256 * 4), 0);
  EXPECT_EQ(GetPaletteEntries(h, 0, 0, nullptr), 256u) << "the count";
  // Only entries 250 to 255 are left from this start, so 6 are copied. A start of 256 lies past
  // the end and gives 0.
  EXPECT_EQ(GetPaletteEntries(h, 250, 10, out.data()), 6u);
  EXPECT_EQ(out[0].peRed, 250);
  EXPECT_EQ(GetPaletteEntries(h, 256, 1, out.data()), 0u);
  // Both colours are exact entries, so the answers must be their own indexes. Entry 101 has blue
  // 303 - 256 = 47.
  EXPECT_EQ(GetNearestPaletteIndex(h, RGB(100, 155, 44)), 100u);
  EXPECT_EQ(GetNearestPaletteIndex(h, RGB(101, 154, 47)), 101u);
  EXPECT_TRUE(UnrealizeObject(h));

  TestTrace(TRUE);
  EXPECT_TRUE(DeleteObject(h));
  // The second deletion fails because the handle is dead, yet it is traced just like the first.
  EXPECT_FALSE(DeleteObject(h));
  TestTrace(FALSE);
  EXPECT_STREQ(TestTraceText(), "DeleteObject\nDeleteObject");
  EXPECT_EQ(GetPaletteEntries(h, 0, 1, out.data()), 0u);
  // A dead palette handle gives a special value, since 0 would be a valid index.
  EXPECT_EQ(GetNearestPaletteIndex(h, 0), UINT(PALETTE_INDEX_INVALID));
}

TEST_F(ObjectsTest, PaletteRefusals) {
  // The buffer has room for more than 1025 entries, so the case that is one over the limit still
  // describes memory that exists.
  std::vector<unsigned char> buf(sizeof(LOGPALETTE) + 1100 * 4);
  auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
  // The entry count must lie between 1 and 1024, and the version must be exactly 0x300: both 0x200
  // and 0x301 are refused.
  struct {
    WORD version, count;
    bool ok;
  } const cases[] = {{0x300, 1, true},   {0x300, 1024, true},
                     {0x300, 0, false},  {0x300, 1025, false},
                     {0x200, 16, false}, {0x301, 16, false}};
  for (const auto &c : cases) {
    lp->palVersion    = c.version;
    lp->palNumEntries = c.count;
    HPALETTE h        = CreatePalette(lp);
    EXPECT_EQ(h != 0, c.ok) << c.version << " " << c.count;
    // For the refused cases this passes 0, which DeleteObject simply answers with FALSE.
    DeleteObject(h);
  }
  EXPECT_EQ(CreatePalette(nullptr), 0);
}

TEST_F(ObjectsTest, PatternBrushKeepsItsCopyAfterTheBitmapIsDeleted) {
  // 8 x 2 monochrome: rows are WORD-aligned, 1 = white.
  const BYTE bits[] = {0xA5, 0x00, 0x0F, 0x00};
  HBITMAP bm        = CreateBitmap(8, 2, 1, 1, bits);
  ASSERT_NE(bm, 0);
  BITMAP info{};
  EXPECT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Eight pixels at one bit need a single byte, which WORD alignment rounds up to 2.
  EXPECT_EQ(info.bmWidthBytes, 2);
  // The brush takes its copy of the pixels now, which is why the bitmap can be deleted before the
  // pattern is read below.
  HBRUSH br = CreatePatternBrush(bm);
  ASSERT_NE(br, 0);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_EQ(win16::FindGdiObject(bm), nullptr);
  auto *b = win16::FindGdiObjectAs<win16::BrushObject>(br, OBJ_BRUSH);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->style, BS_PATTERN);
  ASSERT_EQ(b->patternWidth, 8);
  ASSERT_EQ(b->patternHeight, 2);
  // The pattern holds one 32-bit colour per pixel, row after row, with the highest bit leftmost.
  // 0xA5 is 10100101 and gives W K W K K W K W, and 0x0F gives four K and four W. The padding byte
  // of each row must not appear.
  const uint32_t W = 0xFFFFFF, K = 0;
  std::vector<uint32_t> want = {W, K, W, K, K, W, K, W, K, K, K, K, W, W, W, W};
  EXPECT_EQ(b->pattern, want);
  DeleteObject(br);
  EXPECT_EQ(CreatePatternBrush(bm), 0) << "bitmap gone";
}

TEST_F(ObjectsTest, BitmapsOfOtherDepths) {
  // The top byte of a 32-bit pixel is dropped when it is stored, so 0xFF654321 is kept as
  // 0x654321.
  const uint32_t px[] = {0x00123456, 0xFF654321};
  HBITMAP a           = CreateBitmap(2, 1, 1, 32, px);
  auto *ba = win16::FindGdiObjectAs<win16::BitmapObject>(a, OBJ_BITMAP);
  ASSERT_NE(ba, nullptr);
  EXPECT_EQ(ba->pixels, (std::vector<uint32_t>{0x123456, 0x654321}));
  // Without initial bits the pixels start as zero, here 3 x 3 = 9 of them.
  HBITMAP z = CreateBitmap(3, 3, 1, 8, nullptr);
  auto *bz  = win16::FindGdiObjectAs<win16::BitmapObject>(z, OBJ_BITMAP);
  ASSERT_NE(bz, nullptr);
  EXPECT_EQ(bz->pixels, std::vector<uint32_t>(9, 0));
  // A negative width, a size of 100000 x 100000 = 10,000,000,000 pixels, which is more than 32
  // bits can count, and a depth of 7 bits are all refused with 0.
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), 0);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0);
  DeleteObject(a);
  DeleteObject(z);
}

TEST_F(ObjectsTest, CountsByKindAndGetObjectSizes) {
  LOGFONT lf{};
  lf.lfHeight = -13;
  strcpy(lf.lfFaceName, "Arial");
  HPEN pen    = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
  HBRUSH br   = CreateSolidBrush(RGB(4, 5, 6));
  HFONT font  = CreateFontIndirect(&lf);
  HBITMAP bmp = CreateBitmap(4, 4, 1, 1, nullptr);
  ASSERT_TRUE(pen && br && font && bmp);
  EXPECT_EQ(CreateFontIndirect(nullptr), 0);
  // A pen style that does not exist gives no pen, so this call must not change the counts checked
  // next.
  EXPECT_EQ(CreatePen(99, 1, 0), 0);
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.pens, before_.pens + 1);
  EXPECT_EQ(c.brushes, before_.brushes + 1);
  EXPECT_EQ(c.fonts, before_.fonts + 1);
  EXPECT_EQ(c.bitmaps, before_.bitmaps + 1);
  EXPECT_EQ(c.gdiObjects, before_.gdiObjects + 4);

  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DOT);
  // The pen width is kept in a POINT, of which x is the part that holds it.
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  LOGFONT got{};
  EXPECT_EQ(GetObject(font, sizeof got, &got), int(sizeof got));
  EXPECT_EQ(got.lfHeight, -13);
  EXPECT_STREQ(got.lfFaceName, "Arial");
  // With a null buffer GetObject copies nothing and returns the size the caller would need.
  EXPECT_EQ(GetObject(font, 0, nullptr), int(sizeof(LOGFONT))) << "size";
  LOGBRUSH part{};
  // A buffer smaller than the structure gets only as many bytes as fit, and the result is the
  // number copied.
  EXPECT_EQ(GetObject(br, 2, &part), 2) << "cut to the buffer";
  EXPECT_EQ(GetObject(0, sizeof lp, &lp), 0);

  for (HGDIOBJ h : {pen, br, font, bmp})
    EXPECT_TRUE(DeleteObject(h));
  EXPECT_FALSE(DeleteObject(0));
}

TEST_F(ObjectsTest, FullTableFailsCleanly) {
  std::vector<HBRUSH> all;
  for (;;) {
    HBRUSH h = CreateSolidBrush(0);
    if (h == 0)
      break;
    all.push_back(h);
    // Stops the loop if the table never refuses, since 16-bit handles have no more than 0x10000
    // different values.
    ASSERT_LE(all.size(), 0x10000u);
  }
  // Every handle but the first 256 values (class brushes 1..21 stand for
  // system colours), less the stock objects.
  EXPECT_GT(all.size(), 0xFE00u);
  // 0x10000 values less the first 0x100 leave 0xFF00 as the upper limit.
  EXPECT_LE(all.size(), 0xFF00u);
  size_t small = 0;
  for (HBRUSH h : all)
    small += h < 0x0100u;
  EXPECT_EQ(small, 0u);
  // All kinds share one table, so brushes that fill it also leave no room for a pen.
  EXPECT_EQ(CreatePen(PS_SOLID, 1, 0), 0);
  EXPECT_EQ(CreatePalette(nullptr), 0);
  for (HBRUSH h : all)
    DeleteObject(h);
  // Creation must work again once the handles have been given back.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_NE(pen, 0);
  DeleteObject(pen);
}

// A class brush of 1..21 means a system colour, so no GDI object, stock
// or made, ever has a handle that small: the table starts at 0x0100, also
// after its handles have gone round once.
TEST_F(ObjectsTest, HandlesNeverLookLikeSystemColours) {
  for (int i = WHITE_BRUSH; i <= SYSTEM_FIXED_FONT; ++i) {
    SCOPED_TRACE(i);
    HGDIOBJ h = GetStockObject(i);
    if (h != 0) { // index 9 is no stock object
      EXPECT_GE(h, 0x0100u);
    }
  }
  // 0x10100 rounds are more than there are 16-bit values, so handles given out in turn must start
  // again from the beginning. Each brush is deleted at once, so the table never fills up.
  for (int round = 0; round < 0x10100; ++round) {
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_GE(b, 0x0100u) << "after " << round << " brushes";
    ASSERT_TRUE(DeleteObject(b));
  }
  // Small numbers are never objects.
  for (HGDIOBJ h = 1; h < 0x0100; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(win16::FindGdiObject(h), nullptr);
    EXPECT_FALSE(DeleteObject(h));
    LOGBRUSH lb;
    EXPECT_EQ(GetObject(h, sizeof lb, &lb), 0);
  }
}

// The handle last passed to the hook below, or 0 if the hook has not run.
HGDIOBJ g_deselected = 0;
void RecordDeselect(HGDIOBJ h) {
  g_deselected = h;
}

TEST_F(ObjectsTest, DeletingASelectedObjectDeselectsItFirst) {
  HBRUSH br                             = CreateSolidBrush(0);
  // Setting the count by hand makes the brush look selected without needing a DC.
  win16::FindGdiObject(br)->selectCount = 1;
  // DeleteObject must call this hook with the handle of a selected object and then still delete
  // it. The lookup at the end of the test confirms that the object is gone.
  win16::hooks::deselectEverywhere      = RecordDeselect;
  EXPECT_TRUE(DeleteObject(br));
  // The hook is global and has to be cleared, or later tests that delete a selected object would
  // call the recorder.
  win16::hooks::deselectEverywhere = nullptr;
  EXPECT_EQ(g_deselected, br);
  EXPECT_EQ(win16::FindGdiObject(br), nullptr);
}

TEST_F(ObjectsTest, DCsAreCountedApartAndNotDeletedByDeleteObject) {
  // The object is put into the table directly, because this test needs only its kind and no real
  // drawing surface.
  HGDIOBJ dc = win16::AddGdiObject(std::make_unique<win16::GdiObject>(OBJ_DC));
  ASSERT_NE(dc, 0);
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.dcs, before_.dcs + 1);
  EXPECT_EQ(c.gdiObjects, before_.gdiObjects);
  // DeleteObject refuses a DC and leaves it in the table, so RemoveGdiObject has to take it out.
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_TRUE(win16::RemoveGdiObject(dc));
}

// The counts are kept as objects come and go: over a long run that sends
// the handles round the table, they stay what a count of the live
// objects finds. Each kind goes its own way; stock objects never count.
TEST_F(ObjectsTest, CountsFollowAnyMixOfCreationsAndDeletions) {
  // kKinds comes last and so equals the number of kinds. It serves as the range of the random draw
  // and as the size of the by array.
  enum Kind { kPen, kBrush, kFont, kBitmap, kPalette, kDC, kIcon, kKinds };
  auto make = [](int kind) -> HGDIOBJ {
    LOGFONT lf{};
    lf.lfHeight = -11;
    switch (kind) {
    case kPen:
      return CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    case kBrush:
      return CreateSolidBrush(RGB(4, 5, 6));
    case kFont:
      return CreateFontIndirect(&lf);
    case kBitmap:
      return CreateBitmap(2, 2, 1, 1, nullptr);
    case kPalette: {
      // The smallest palette allowed: version 0x300 with a single entry, which fits in the
      // structure itself.
      LOGPALETTE lp{0x300, 1, {{7, 8, 9, 0}}};
      return CreatePalette(&lp);
    }
    case kDC:
      return win16::AddGdiObject(std::make_unique<win16::GdiObject>(OBJ_DC));
    // Covers kIcon. Icons have no count compared on its own below, but they are part of
    // gdiObjects.
    default:
      return win16::AddGdiObject(std::make_unique<win16::GdiObject>(OBJ_ICON));
    }
  };
  std::vector<std::pair<HGDIOBJ, int>> live;
  unsigned seed = 12345;
  auto next     = [&seed](unsigned n) {
    // The same kind of generator as in the memory tests, with a fixed seed so that a failing step
    // can be reached again. The argument must be above 0.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 200000; ++step) {
    // Mostly creations while few are live, mostly deletions once many are.
    if (live.empty() || next(64) >= live.size() % 64 + 1) {
      int kind  = static_cast<int>(next(kKinds));
      HGDIOBJ h = make(kind);
      ASSERT_NE(h, 0) << "step " << step;
      live.emplace_back(h, kind);
    } else {
      size_t at = next(static_cast<unsigned>(live.size()));
      // RemoveGdiObject is used because the list also holds DCs, which DeleteObject would refuse.
      EXPECT_TRUE(win16::RemoveGdiObject(live[at].first)) << "step " << step;
      // The last entry takes the place of the removed one, which is harmless when they are the
      // same.
      live[at] = live.back();
      live.pop_back();
    }
    // A stock object survives DeleteObject, and is never counted: the
    // checks below would see it.
    if (step % 1000 == 0)
      DeleteObject(GetStockObject(static_cast<int>(next(16))));
    // The full comparison runs on every 97th step, and on the last one so that the final state is
    // checked too.
    if (step % 97 != 0 && step != 199999)
      continue;
    int by[kKinds] = {};
    for (const auto &o : live)
      ++by[o.second];
    TESTCOUNTS c;
    TestGetCounts(&c);
    ASSERT_EQ(c.pens, before_.pens + by[kPen]) << "step " << step;
    ASSERT_EQ(c.brushes, before_.brushes + by[kBrush]) << "step " << step;
    ASSERT_EQ(c.fonts, before_.fonts + by[kFont]) << "step " << step;
    ASSERT_EQ(c.bitmaps, before_.bitmaps + by[kBitmap]) << "step " << step;
    ASSERT_EQ(c.palettes, before_.palettes + by[kPalette]) << "step " << step;
    ASSERT_EQ(c.dcs, before_.dcs + by[kDC]) << "step " << step;
    // DCs are subtracted because gdiObjects leaves them out, while every other kind in the list,
    // icons included, is counted.
    ASSERT_EQ(c.gdiObjects, before_.gdiObjects + int(live.size()) - by[kDC])
        << "step " << step;
  }
  for (const auto &o : live)
    EXPECT_TRUE(win16::RemoveGdiObject(o.first));
}

} // namespace
