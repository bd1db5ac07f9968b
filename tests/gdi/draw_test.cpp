// draw_test.cpp - which pixels the drawing calls touch: rectangles with
// exclusive right and bottom edges, line end points, the sunken-frame
// recipe, pattern alignment, raster operations, blits and icons.
#include "gdi_fixture.h"
#include "gdiobj/gdiobj.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using win16::IRect;

namespace {

// RECT holds 16-bit fields, and brace initialisation refuses a silent narrowing from int, hence
// the casts. Arguments must lie within -32768..32767.
RECT R(int l, int t, int r, int b) {
  return RECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

// Pixels inside r have colour `in`, the others keep kBackdrop.
void ExpectOnly(const Canvas &c, IRect r, uint32_t in) {
  // Stops at the first wrong pixel. A failed ASSERT leaves only this helper, so the calling test
  // runs on after it.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      ASSERT_EQ(c.At(x, y), r.Contains(x, y) ? in : kBackdrop)
          << "at " << x << "," << y;
}

TEST(FillRect, CoversLeftTopButNotRightBottom) {
  Canvas c(20, 20);
  RECT rc = R(2, 3, 7, 9);
  EXPECT_NE(FillRect(c.hdc(), &rc, (HBRUSH)GetStockObject(BLACK_BRUSH)), 0);
  // Columns 2..6 and rows 3..8 are black; column 7 and row 9 must keep the backdrop.
  ExpectOnly(c, {2, 3, 7, 9}, kBlack);
}

TEST(FillRect, EmptyOrInvertedRectOrNullBrushDrawsNothing) {
  Canvas c(10, 10);
  // In turn: left equals right, left lies beyond right, and top lies below bottom.
  RECT cases[] = {R(5, 5, 5, 9), R(6, 2, 3, 8), R(1, 8, 9, 4)};
  for (RECT rc : cases)
    FillRect(c.hdc(), &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // This rectangle is a proper one covering the canvas, so here it is the brush alone that keeps
  // the pixels untouched.
  RECT all = R(0, 0, 10, 10);
  FillRect(c.hdc(), &all, (HBRUSH)GetStockObject(NULL_BRUSH));
  EXPECT_EQ(c.Count(kBackdrop), 100);
}

TEST(FillRect, LogicalOriginAndClipOfTheTarget) {
  // Logical (0,0) at surface (4,2); the target only lets rows 0..4 through.
  Canvas c(16, 16, 4, 2);
  // The clip is set in surface coordinates, unlike rc. The rectangle moves by (4, 2) to rows 2..11
  // and is then cut to rows 2..4.
  win16::GetDCTarget(c.hdc())->clip = win16::Region(IRect{0, 0, 16, 5});
  RECT rc                           = R(0, 0, 3, 10);
  FillRect(c.hdc(), &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ExpectOnly(c, {4, 2, 7, 5}, kWhite);
}

TEST(FrameRectAndInvertRect, EdgesOnlyAndInversion) {
  Canvas c(12, 12);
  c.Fill(kBlack);
  RECT rc = R(1, 1, 6, 5);
  FrameRect(c.hdc(), &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // The frame is one pixel wide and lies inside the rectangle: columns 1 and 5, rows 1 and 4.
      bool edge = (x == 1 || x == 5) && y >= 1 && y <= 4;
      edge |= (y == 1 || y == 4) && x >= 1 && x <= 5;
      ASSERT_EQ(c.At(x, y), edge ? kWhite : kBlack) << x << "," << y;
    }
  RECT inv = R(0, 0, 12, 12);
  InvertRect(c.hdc(), &inv);
  // After the inversion the white frame is black and the black inside is white.
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(c.At(3, 3), kWhite);
}

TEST(Rectangle, OutlineInsideWithExclusiveEdgesAndBrushInterior) {
  Canvas c(12, 12);
  SelectObject(c.hdc(), GetStockObject(BLACK_PEN));
  SelectObject(c.hdc(), GetStockObject(WHITE_BRUSH));
  Rectangle(c.hdc(), 2, 2, 8, 7);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      uint32_t want = kBackdrop;
      if (x >= 2 && x < 8 && y >= 2 && y < 7)
        want = (x == 2 || x == 7 || y == 2 || y == 6) ? kBlack : kWhite;
      ASSERT_EQ(c.At(x, y), want) << x << "," << y;
    }
}

TEST(Rectangle, NullBrushLeavesInteriorAndNullPenShrinksFill) {
  Canvas c(12, 12);
  SelectObject(c.hdc(), GetStockObject(NULL_BRUSH));
  Rectangle(c.hdc(), 1, 1, 6, 6);
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(c.At(5, 5), kBlack);
  EXPECT_EQ(c.At(3, 3), kBackdrop);
  EXPECT_EQ(c.At(6, 6), kBackdrop);
  // The outline of a 5 x 5 square has 4 * 5 - 4 = 16 pixels.
  EXPECT_EQ(c.Count(kBlack), 16);

  Canvas d(12, 12);
  SelectObject(d.hdc(), GetStockObject(NULL_PEN));
  SelectObject(d.hdc(), GetStockObject(BLACK_BRUSH));
  Rectangle(d.hdc(), 1, 1, 6, 6);
  // Without a pen the fill ends one pixel earlier at the right and bottom: (1, 1, 6, 6) fills
  // columns and rows 1..4.
  ExpectOnly(d, {1, 1, 5, 5}, kBlack);
}

TEST(LineTo, EndPointIsNotDrawnAndPositionMoves) {
  struct Case {
    int x0, y0, x1, y1;
    // The number is the longer of the two distances, as the start is drawn and the end is not: (1,
    // 1) to (6, 6) gives 5.
    int pixels;
  } cases[] = {
      {1, 5, 9, 5, 8}, // right
      {9, 5, 1, 5, 8}, // left
      {3, 1, 3, 8, 7}, // down
      {3, 8, 3, 1, 7}, // up
      {1, 1, 6, 6, 5}, // diagonal
      {4, 4, 4, 4, 0}, // a point: nothing
  };
  for (const Case &k : cases) {
    Canvas c(12, 12);
    MoveTo(c.hdc(), k.x0, k.y0);
    LineTo(c.hdc(), k.x1, k.y1);
    EXPECT_EQ(c.Count(kBlack), k.pixels) << k.x0 << "," << k.y0;
    EXPECT_EQ(c.At(k.x1, k.y1), kBackdrop);
    // For the zero-length line the start is also the end point, which was just checked to be
    // untouched.
    if (k.pixels) {
      EXPECT_EQ(c.At(k.x0, k.y0), kBlack);
    }
    // MoveTo reports where the last LineTo ended.
    EXPECT_EQ(MoveTo(c.hdc(), 0, 0), (DWORD)MAKELONG(k.x1, k.y1));
  }
}

TEST(LineTo, NullPenDrawsNothingButMoves) {
  Canvas c(8, 8);
  SelectObject(c.hdc(), GetStockObject(NULL_PEN));
  MoveTo(c.hdc(), 0, 0);
  LineTo(c.hdc(), 7, 0);
  EXPECT_EQ(c.Count(kBackdrop), 64);
  // The position moved to (7, 0) although no pixel changed. MoveTo returns the old position with x
  // in the low word and y in the high word.
  EXPECT_EQ(MoveTo(c.hdc(), 1, 1), (DWORD)MAKELONG(7, 0));
}

// The 8 x 8 background: white where x and y are both odd.
HBRUSH DottedBrush() {
  // Rows of eight 32-bit pixels take 32 bytes, so the 256 bytes need no padding.
  uint8_t bits[8 * 8 * 4];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t v = (x & 1) && (y & 1) ? kWhite : kLtGray;
      // Copies the four bytes rather than writing through a uint32_t pointer, since the byte array
      // need not be aligned for one.
      memcpy(bits + (y * 8 + x) * 4, &v, 4);
    }
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, bits);
  HBRUSH br  = CreatePatternBrush(bm);
  // The bitmap goes before the brush is first used, so the brush has to work without it. The
  // caller owns the brush and deletes it.
  DeleteObject(bm);
  return br;
}

TEST(PatternBrush, FollowsTheBrushOriginInScreenCoordinates) {
  HBRUSH br = DottedBrush();
  ASSERT_NE(br, 0);
  // The window's client area stands at several screen positions; the
  // background is painted as WM_ERASEBKGND does it.
  struct Pos {
    int sx, sy;
  } positions[] = {{0, 0}, {13, 7}, {100, 3}, {-5, -9}};
  for (Pos p : positions) {
    // Client (0, 0) stands at surface (2, 1) and at screen (p.sx, p.sy). The check below adds the
    // 2 and the 1 back.
    Canvas c(16, 12, 2, 1, p.sx, p.sy);
    // A new origin takes effect when a brush is realized again, so the order is: unrealize, set
    // the origin, then fill.
    UnrealizeObject(br);
    // Setting the origin to the client area's own screen position puts the pattern's first pixel
    // at client (0, 0), wherever the window stands.
    SetBrushOrg(c.hdc(), p.sx, p.sy);
    RECT rc = R(0, 0, 14, 11);
    FillRect(c.hdc(), &rc, br);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 14; ++x)
        ASSERT_EQ(c.At(x + 2, y + 1), (x & 1) && (y & 1) ? kWhite : kLtGray)
            << "client " << x << "," << y << " at screen " << p.sx << ","
            << p.sy;
    // Negative origins come back as 16-bit words: -5 is 0xFFFB and -9 is 0xFFF7, and MAKELONG cuts
    // the expected values the same way.
    EXPECT_EQ(GetBrushOrg(c.hdc()), (DWORD)MAKELONG(p.sx, p.sy));
  }
  // Without SetBrushOrg the pattern is fixed to the screen instead.
  Canvas d(8, 8, 0, 0, 1, 0);
  RECT rc = R(0, 0, 8, 8);
  FillRect(d.hdc(), &rc, br);
  // The canvas starts at screen column 1, so surface (0, 1) falls on a pattern pixel with x and y
  // both odd, which is white.
  EXPECT_EQ(d.At(0, 1), kWhite); // screen (1, 1)
  DeleteObject(br);
}

TEST(Rop2, DrawingModesOnAPenLine) {
  struct Case {
    int mode;
    // Both are pixels with red in bits 16..23. The red pen is 0x00FF0000 there, so XOR gives
    // 0x00EE2233, while R2_NOT inverts the destination and ignores the pen.
    uint32_t dst, want;
  } cases[] = {
      {R2_COPYPEN, 0x00112233, 0x00FF0000},
      {R2_XORPEN, 0x00112233, 0x00112233 ^ 0x00FF0000},
      {R2_NOT, 0x00112233, 0x00EEDDCC},
      {R2_NOP, 0x00112233, 0x00112233},
      {R2_BLACK, 0x00112233, 0},
      {R2_WHITE, 0x00112233, kWhite},
  };
  for (const Case &k : cases) {
    Canvas c(8, 3);
    c.Fill(k.dst);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(c.hdc(), red);
    int old = SetROP2(c.hdc(), k.mode);
    // Each round has a new canvas, so the mode found is the default one and not that of the round
    // before.
    EXPECT_EQ(old, R2_COPYPEN);
    MoveTo(c.hdc(), 0, 1);
    LineTo(c.hdc(), 8, 1);
    EXPECT_EQ(c.At(3, 1), k.want) << "mode " << k.mode;
    EXPECT_EQ(c.At(3, 0), k.dst);
    // The stock pen replaces the red one first, so that the red pen is no longer selected when it
    // is deleted.
    SelectObject(c.hdc(), GetStockObject(BLACK_PEN));
    DeleteObject(red);
  }
}

TEST(DrawFocusRect, DottedXorThatASecondCallUndoes) {
  Canvas c(12, 10);
  c.Fill(kBlack);
  RECT rc = R(1, 1, 9, 7);
  DrawFocusRect(c.hdc(), &rc);
  // Every other pixel along the top edge, none inside.
  for (int x = 1; x < 9; ++x)
    EXPECT_EQ(c.At(x, 1), (x - 1) % 2 == 0 ? kWhite : kBlack) << x;
  EXPECT_EQ(c.At(4, 3), kBlack);
  EXPECT_EQ(c.At(0, 0), kBlack);
  DrawFocusRect(c.hdc(), &rc);
  // XOR with the same pattern cancels itself, so all 12 x 10 = 120 pixels are black again.
  EXPECT_EQ(c.Count(kBlack), 120);
}

TEST(PatBltAndBitBlt, RasterOperationsBetweenMemoryAndWindowDCs) {
  struct Case {
    DWORD rop;
    // Examples: SRCINVERT gives 0xFF00FF ^ 0x0F0F0F = 0xF00FF0, and NOTSRCCOPY turns 0xFF0000 into
    // 0x00FFFF. PATCOPY ignores the source and takes the light gray brush selected into the
    // window's context.
    uint32_t src, dst, want;
  } cases[] = {
      {SRCCOPY, 0x00F0F0F0, 0x000F0F0F, 0x00F0F0F0},
      {SRCINVERT, 0x00FF00FF, 0x000F0F0F, 0x00F00FF0},
      {SRCAND, 0x00FF00FF, 0x000F0F0F, 0x000F000F},
      {SRCPAINT, 0x00FF0000, 0x000000FF, 0x00FF00FF},
      {NOTSRCCOPY, 0x00FF0000, 0x00123456, 0x0000FFFF},
      {DSTINVERT, 0x00FF0000, 0x00123456, 0x00EDCBA9},
      {BLACKNESS, 0x00FF0000, 0x00123456, 0},
      {WHITENESS, 0x00FF0000, 0x00123456, kWhite},
      {PATCOPY, 0x00FF0000, 0x00123456, kLtGray},
  };
  // Taken before the first object is made. The counts at the end must equal these, so an object
  // left over in any round fails the test.
  TESTCOUNTS before{};
  TestGetCounts(&before);
  for (const Case &k : cases) {
    Canvas win(10, 10);
    win.Fill(k.dst);
    HDC mem     = CreateCompatibleDC(win.hdc());
    HBITMAP bm  = CreateCompatibleBitmap(win.hdc(), 4, 4);
    // The previous bitmap is kept because it has to be selected again before bm can be deleted.
    HGDIOBJ old = SelectObject(mem, bm);
    ASSERT_NE(old, 0);
    // k.src has red in bits 16..23, while RGB puts red in the lowest byte, so the colour is taken
    // apart and rebuilt.
    HBRUSH src = CreateSolidBrush(
        RGB((k.src >> 16) & 0xFF, (k.src >> 8) & 0xFF, k.src & 0xFF));
    RECT all = R(0, 0, 4, 4);
    FillRect(mem, &all, src);
    SelectObject(win.hdc(), GetStockObject(LTGRAY_BRUSH));
    EXPECT_TRUE(BitBlt(win.hdc(), 3, 3, 4, 4, mem, 0, 0, k.rop));
    // The blit covers columns and rows 3..6: its first and last pixels are checked, then two
    // points just outside.
    EXPECT_EQ(win.At(3, 3), k.want) << std::hex << k.rop;
    EXPECT_EQ(win.At(6, 6), k.want);
    EXPECT_EQ(win.At(7, 7), k.dst);
    EXPECT_EQ(win.At(2, 3), k.dst);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteObject(src);
  }
  TESTCOUNTS counts{};
  TestGetCounts(&counts);
  EXPECT_EQ(counts.dcs, before.dcs);
  EXPECT_EQ(counts.bitmaps, before.bitmaps);
  EXPECT_EQ(counts.brushes, before.brushes);
}

TEST(BitBlt, SourceOutsideItsSurfaceIsSkippedAndOverlapWorks) {
  Canvas c(10, 1);
  // Each pixel carries its own column number as red, so a copied pixel tells where it came from.
  for (int x = 0; x < 10; ++x)
    SetPixel(c.hdc(), x, 0, RGB(x, 0, 0));
  // Shift right by 2 within one surface.
  BitBlt(c.hdc(), 2, 0, 8, 1, c.hdc(), 0, 0, SRCCOPY);
  // Copying plainly from left to right would read pixels already overwritten: column 4 would show
  // 0 instead of 2.
  for (int x = 2; x < 10; ++x)
    EXPECT_EQ(c.At(x, 0), uint32_t(x - 2) << 16);
  // A source that starts left of the surface leaves those pixels alone.
  Canvas d(4, 1);
  BitBlt(d.hdc(), 0, 0, 4, 1, c.hdc(), -2, 0, SRCCOPY);
  // Columns 0 and 1 would come from source columns -2 and -1, which do not exist; column 2 is the
  // first with a real source, column 0.
  EXPECT_EQ(d.At(0, 0), kBackdrop);
  EXPECT_EQ(d.At(1, 0), kBackdrop);
  EXPECT_EQ(d.At(2, 0), c.At(0, 0));
}

TEST(Pixels, SetAndGetInsideAndOutsideTheClip) {
  Canvas c(6, 6);
  EXPECT_EQ(SetPixel(c.hdc(), 2, 3, RGB(1, 2, 3)), RGB(1, 2, 3));
  // The pixel has red on top, 0x00010203, whereas the value RGB(1, 2, 3) is 0x00030201.
  EXPECT_EQ(c.At(2, 3), 0x00010203u);
  EXPECT_EQ(GetPixel(c.hdc(), 2, 3), RGB(1, 2, 3));
  // Column 6 is the first one past the right edge. A point outside, like an unknown handle, gives
  // 0xFFFFFFFF, which no RGB value equals.
  EXPECT_EQ(GetPixel(c.hdc(), 6, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SetPixel(c.hdc(), -1, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(GetPixel(0x7777, 0, 0), 0xFFFFFFFFu);
}

TEST(Ellipse, StaysInsideItsBoxAndIsSymmetric) {
  Canvas c(20, 20);
  SelectObject(c.hdc(), GetStockObject(WHITE_BRUSH));
  Ellipse(c.hdc(), 2, 3, 15, 12);
  IRect b = c.BoundsNot(kBackdrop);
  // Equal bounds mean that the ellipse touches all four sides of its box, columns 2..14 and rows
  // 3..11.
  EXPECT_EQ(b, (IRect{2, 3, 15, 12}));
  EXPECT_EQ(c.At(8, 7), kWhite);    // centre: brush
  EXPECT_EQ(c.At(2, 3), kBackdrop); // corner: outside
  // Compares each pixel with its left-right mirror image: column 2 with 14, 3 with 13, and the
  // middle column 8 with itself.
  for (int y = 3; y < 12; ++y)
    for (int x = 2; x < 15; ++x)
      ASSERT_EQ(c.At(x, y), c.At(2 + 14 - x, y)) << x << "," << y;
}

TEST(Shapes, HugeCoordinatesAreClippedNotWalked) {
  Canvas c(16, 16);
  SelectObject(c.hdc(), GetStockObject(WHITE_BRUSH));
  Ellipse(c.hdc(), -32000, -32000, 32000, 32000);
  EXPECT_EQ(c.Count(kWhite), 256); // the centre of a huge disc
  Rectangle(c.hdc(), -32768, -32768, 32767, 32767);
  // The outline of this rectangle lies far outside the canvas, so only its white interior shows.
  EXPECT_EQ(c.Count(kWhite), 256);
  MoveTo(c.hdc(), -32768, 8);
  LineTo(c.hdc(), 32767, 8);
  // Of the 65535 columns the line spans, the 16 on the canvas are drawn.
  EXPECT_EQ(c.Count(kBlack), 16);
}

TEST(DrawIcon, TransparentPixelsShowWhatWasThere) {
  auto icon         = std::make_unique<win16::IconObject>();
  icon->width       = 2;
  icon->height      = 2;
  // Stored row by row. The second and third pixels have colours too, but the mask marks them
  // transparent, so these must not appear.
  icon->pixels      = {kRed, kRed, kWhite, kWhite};
  icon->transparent = {0, 1, 1, 0};
  // The move hands the icon over to the object table; from here on the test holds only the handle
  // and gives it back with RemoveGdiObject at the end.
  HICON h           = win16::AddGdiObject(std::move(icon));
  ASSERT_NE(h, 0);
  Canvas c(4, 4);
  EXPECT_TRUE(DrawIcon(c.hdc(), 1, 1, h));
  EXPECT_EQ(c.At(1, 1), kRed);
  EXPECT_EQ(c.At(2, 1), kBackdrop);
  EXPECT_EQ(c.At(1, 2), kBackdrop);
  EXPECT_EQ(c.At(2, 2), kWhite);
  EXPECT_FALSE(DrawIcon(c.hdc(), 0, 0, 0));
  win16::RemoveGdiObject(h);
}

} // namespace
