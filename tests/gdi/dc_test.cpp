// dc_test.cpp - device-context state: defaults, selection and its
// reference counts, deleting selected objects, saved states, memory DCs,
// clipping and device capabilities.
#include "gdi_fixture.h"
#include "gdiobj/gdiobj.h"
#include "win16test.h"

#include <gtest/gtest.h>

namespace {

// The setters and SelectObject return the value they replace, so each default is read by the very
// call that changes it. For the pen, brush and font this return value is the check itself.
TEST(DC, DefaultStateOfATargetDC) {
  Canvas c(4, 4);
  HDC h = c.hdc();
  ASSERT_NE(h, 0);
  EXPECT_EQ(SelectObject(h, GetStockObject(WHITE_PEN)),
            GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(h, GetStockObject(NULL_BRUSH)),
            GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(h, GetStockObject(ANSI_VAR_FONT)),
            GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetBkColor(h), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(h), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(h), OPAQUE);
  EXPECT_EQ(GetStretchBltMode(h), BLACKONWHITE);
  EXPECT_EQ(GetBrushOrg(h), 0u);
  EXPECT_EQ(SetStretchBltMode(h, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(h), COLORONCOLOR);
  EXPECT_EQ(SetBkColor(h, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetTextColor(h, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkMode(h, TRANSPARENT), OPAQUE);
  EXPECT_EQ(win16::GetDCTarget(h)->surface->width, 4);
  EXPECT_EQ(win16::GetDCTarget(0x7777), nullptr);
}

// The pen is selected into two DCs and also held by a saved state of the first, so deleting it has
// three places to clean up.
TEST(DC, SelectionKeepsCountsAndDeleteFallsBackToTheStockObject) {
  Canvas a(4, 4), b(4, 4);
  HPEN pen  = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // This pointer is read only while the pen exists. After DeleteObject the test looks the handle
  // up again and leaves obj alone.
  auto *obj = win16::FindGdiObject(pen);
  SelectObject(a.hdc(), pen);
  SelectObject(b.hdc(), pen);
  EXPECT_EQ(obj->selectCount, 2);
  SaveDC(a.hdc()); // the saved state holds it too
  EXPECT_EQ(obj->selectCount, 3);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(win16::FindGdiObject(pen), nullptr);
  // Both DCs draw with the stock black pen now, and give it back.
  MoveTo(a.hdc(), 0, 0);
  // LineTo leaves out its end point, so pixels 0 to 3 are drawn. Black at x = 1 shows that the red
  // pen is no longer in use.
  LineTo(a.hdc(), 4, 0);
  EXPECT_EQ(a.At(1, 0), kBlack);
  EXPECT_EQ(SelectObject(b.hdc(), GetStockObject(WHITE_PEN)),
            GetStockObject(BLACK_PEN));
  // The state restored here was saved with the red pen in it. Getting the black pen back below
  // shows that the deletion reached saved states as well as current selections.
  EXPECT_TRUE(RestoreDC(a.hdc(), -1));
  EXPECT_EQ(SelectObject(a.hdc(), GetStockObject(WHITE_PEN)),
            GetStockObject(BLACK_PEN));
  // Wrong kinds and handles.
  EXPECT_EQ(SelectObject(a.hdc(), 0x7777), 0);
  EXPECT_EQ(SelectObject(0x7777, GetStockObject(BLACK_PEN)), 0);
  EXPECT_FALSE(DeleteObject(a.hdc())); // DCs go through DeleteDC
  EXPECT_FALSE(DeleteDC(a.hdc()));     // and window DCs through USER
  EXPECT_NE(win16::GetDCTarget(a.hdc()), nullptr);
}

TEST(DC, SaveAndRestoreStatesByNumberAndRelatively) {
  Canvas c(4, 4);
  HDC h = c.hdc();
  EXPECT_EQ(SaveDC(h), 1);
  SetTextColor(h, RGB(1, 1, 1));
  SelectObject(h, GetStockObject(GRAY_BRUSH));
  EXPECT_EQ(SaveDC(h), 2);
  SetTextColor(h, RGB(2, 2, 2));
  IntersectClipRect(h, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(h), 3);
  SetTextColor(h, RGB(3, 3, 3));
  // -1 takes the latest state, number 3, which was saved with colour 2,2,2 and the 1 x 1 clip
  // already set.
  EXPECT_TRUE(RestoreDC(h, -1));
  EXPECT_EQ(GetTextColor(h), RGB(2, 2, 2));
  RECT box;
  EXPECT_EQ(GetClipBox(h, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1);
  // Going back to state 1 also drops state 2, which is why both restores at the end fail.
  EXPECT_TRUE(RestoreDC(h, 1));
  EXPECT_EQ(GetTextColor(h), RGB(0, 0, 0));
  // Selecting the white brush returns the white brush, so the gray one chosen after the first save
  // is gone.
  EXPECT_EQ(SelectObject(h, GetStockObject(WHITE_BRUSH)),
            GetStockObject(WHITE_BRUSH));
  GetClipBox(h, &box);
  EXPECT_EQ(box.right, 4);
  EXPECT_FALSE(RestoreDC(h, 1)); // nothing saved any more
  EXPECT_FALSE(RestoreDC(h, -1));
}

TEST(DC, ClipRectanglesAndTheClipBox) {
  Canvas c(20, 20, 5, 5); // logical 0,0 at surface 5,5
  HDC h = c.hdc();
  RECT box;
  EXPECT_EQ(GetClipBox(h, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(IntersectClipRect(h, 0, 0, 10, 10), SIMPLEREGION);
  // The hole lies inside the clip rectangle, so the region can no longer be described by one
  // rectangle.
  EXPECT_EQ(ExcludeClipRect(h, 2, 2, 4, 4), COMPLEXREGION);
  RECT all{-5, -5, 15, 15};
  FillRect(h, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(c.At(5, 5), kBlack);
  EXPECT_EQ(c.At(4, 5), kBackdrop);
  // Surface 8,8 is logical 3,3, inside the hole that covers 2 and 3 on both axes.
  EXPECT_EQ(c.At(8, 8), kBackdrop); // excluded
  EXPECT_EQ(c.At(15, 14), kBackdrop);
  EXPECT_EQ(c.Count(kBlack), 100 - 4);
  // The clip box is the bounding rectangle, so the hole does not shrink it.
  GetClipBox(h, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(IntersectClipRect(h, 50, 50, 60, 60), NULLREGION);
  EXPECT_EQ(GetClipBox(0x7777, &box), ERROR);
}

TEST(DC, TargetMovedByTheWindowSystem) {
  Canvas c(10, 10);
  win16::DCTarget *t = win16::GetDCTarget(c.hdc());
  // The target is changed through the pointer, and the next drawing call must pick up the new
  // origin and clip.
  t->originX         = 3;
  t->clip            = win16::Region(win16::IRect{0, 0, 5, 10});
  RECT rc{0, 0, 4, 1};
  // Logical 0 to 3 lands on surface 3 to 6. The clip counts in surface pixels and ends before 5,
  // so only 3 and 4 are painted.
  FillRect(c.hdc(), &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(c.At(3, 0), kBlack);
  EXPECT_EQ(c.At(4, 0), kBlack);
  EXPECT_EQ(c.At(5, 0), kBackdrop); // outside the target's clip
  EXPECT_EQ(c.At(2, 0), kBackdrop);
  // A clip that strays outside the surface is cut to it.
  t->clip = win16::Region(win16::IRect{-100, -100, 100, 100});
  RECT big{-50, -50, 50, 50};
  FillRect(c.hdc(), &big, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(c.Count(kWhite), 100);
}

TEST(MemoryDC, BitmapBecomesTheSurfaceAndBlitsToAWindow) {
  TESTCOUNTS before{};
  // Counted before the Canvas exists, so its DC shows up as the one extra at the end.
  TestGetCounts(&before);
  Canvas win(8, 8);
  HDC mem = CreateCompatibleDC(win.hdc());
  ASSERT_NE(mem, 0);
  HBITMAP bm = CreateCompatibleBitmap(win.hdc(), 3, 2);
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmBitsPixel, 24);
  HGDIOBJ def = SelectObject(mem, bm);
  EXPECT_NE(def, 0);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 3);
  SetPixel(mem, 2, 1, RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(mem, 2, 1), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(mem, 3, 1), 0xFFFFFFFFu);
  BitBlt(win.hdc(), 4, 4, 3, 2, mem, 0, 0, SRCCOPY);
  // Source pixel 2,1 lands at 4 + 2, 4 + 1. The surface keeps red in the high byte, whereas a
  // COLORREF has it in the low one.
  EXPECT_EQ(win.At(6, 5), 0x00090807u);
  EXPECT_EQ(win.At(4, 4), kBlack); // a new bitmap is black
  // Deleting the selected bitmap puts the DC back on its default one.
  EXPECT_TRUE(DeleteObject(bm));
  // Returning def proves it was already selected before this call.
  EXPECT_EQ(SelectObject(mem, def), def);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 1);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_FALSE(DeleteDC(mem));
  // Bitmaps only go into memory DCs.
  HBITMAP other = CreateCompatibleBitmap(win.hdc(), 2, 2);
  EXPECT_EQ(SelectObject(win.hdc(), other), 0);
  DeleteObject(other);
  TESTCOUNTS after{};
  TestGetCounts(&after);
  EXPECT_EQ(after.dcs, before.dcs + 1); // the Canvas's own
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

TEST(DC, DeviceCapsOfTheTrueColourDevice) {
  // An uneven size makes a swap of width and height show up in HORZRES and VERTRES.
  Canvas c(33, 22);
  struct Case {
    int index, want;
  } cases[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {HORZRES, 33},
               {VERTRES, 22},    {BITSPIXEL, 24},  {PLANES, 1},
               {SIZEPALETTE, 0}, {NUMRESERVED, 0}};
  for (Case k : cases)
    EXPECT_EQ(GetDeviceCaps(c.hdc(), k.index), k.want) << k.index;
}

} // namespace
