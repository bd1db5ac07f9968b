// text_test.cpp - fonts and text: the dialog and system fonts' metrics,
// where TextOut puts its pixels, DrawText's alignment, word wrap and
// mnemonic underlines.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using win16::IRect;

namespace {

// A negative lfHeight asks for the em height and leaves the leading out, so scale 1 means an em of
// 11 pixels and scale 3 one of 33. The caller owns the returned font, and must select it out of
// every canvas before deleting it.
HFONT DialogFont(int scale = 1, BYTE italic = 0,
                 const char *face = "MS Sans Serif") {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(-11 * scale);
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = italic;
  strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

TEST(Fonts, DialogFontIsAbout13PixelsHighAnd5To6Wide) {
  for (const char *face : {"MS Sans Serif", "Helv"}) {
    Canvas c(4, 4);
    HFONT f = DialogFont(1, 0, face);
    SelectObject(c.hdc(), f);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.hdc(), &tm));
    EXPECT_GE(tm.tmHeight, 12) << face;
    EXPECT_LE(tm.tmHeight, 14) << face;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // With a cell of 13, for instance, the internal leading has to be 2.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11); // the em
    EXPECT_GE(tm.tmAveCharWidth, 5) << face;
    EXPECT_LE(tm.tmAveCharWidth, 6) << face;
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // GetTextExtent packs the width in the low word and the height in the high word. The height is
    // the full cell even for a letter as low as "x".
    EXPECT_EQ(HIWORD(GetTextExtent(c.hdc(), "x", 1)), tm.tmHeight);
    char name[LF_FACESIZE];
    // The count leaves out the terminator: 13 for "MS Sans Serif", 4 for "Helv". The name given
    // back is the one requested, so the alias must not turn into the name of another face.
    EXPECT_EQ(GetTextFace(c.hdc(), sizeof name, name), (int)strlen(face));
    EXPECT_STREQ(name, face);
    // A font must not be deleted while a device context still has it selected, so the stock font
    // takes its place first.
    SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

TEST(Fonts, SystemFontIsABoldCellOf16AndPositiveHeightIsTheCell) {
  Canvas c(4, 4);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.hdc(), &tm)); // the default: SYSTEM_FONT
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  LOGFONT lf{};
  // Positive, so this is the whole cell with its leading; tmHeight must come out as exactly 20,
  // with nothing subtracted.
  lf.lfHeight = 20;
  strcpy(lf.lfFaceName, "Times New Roman");
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(c.hdc(), f);
  GetTextMetrics(c.hdc(), &tm);
  EXPECT_EQ(tm.tmHeight, 20);
  // The family sits in the high four bits; the low ones hold pitch and technology flags, which the
  // mask drops.
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_ROMAN);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Fonts, WidthStretchesGlyphsAndTabsExpand) {
  Canvas c(4, 4);
  LOGFONT lf{};
  lf.lfHeight = -11;
  strcpy(lf.lfFaceName, "Arial");
  HFONT normal = CreateFontIndirect(&lf);
  // The rest of lf stays as it was, so the two fonts differ in requested width alone.
  lf.lfWidth   = 10;
  HFONT wide   = CreateFontIndirect(&lf);
  TEXTMETRIC a{}, b{};
  SelectObject(c.hdc(), normal);
  GetTextMetrics(c.hdc(), &a);
  RECT tab{0, 0, 200, 0};
  // Tab stops default to every eight average character widths. With an average of 5, "b" starts at
  // 40, and as the rectangle's left is 0, its right edge becomes 40 plus the width of "b".
  DrawText(c.hdc(), "a\tb", -1, &tab, DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(tab.right,
            8 * a.tmAveCharWidth + LOWORD(GetTextExtent(c.hdc(), "b", 1)));
  SelectObject(c.hdc(), wide);
  GetTextMetrics(c.hdc(), &b);
  EXPECT_EQ(b.tmHeight, a.tmHeight);
  EXPECT_NEAR(b.tmAveCharWidth, 10, 1);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(normal);
  DeleteObject(wide);
}

TEST(Fonts, TripledItalicTitleFontIsThreeTimesTheSize) {
  Canvas c(4, 4);
  HFONT small = DialogFont(), big = DialogFont(3, 1, "Arial");
  TEXTMETRIC a{}, b{};
  SelectObject(c.hdc(), small);
  GetTextMetrics(c.hdc(), &a);
  DWORD ea = GetTextExtent(c.hdc(), "Vestrola", 8);
  SelectObject(c.hdc(), big);
  GetTextMetrics(c.hdc(), &b);
  DWORD eb = GetTextExtent(c.hdc(), "Vestrola", 8);
  EXPECT_EQ(b.tmHeight - b.tmInternalLeading, 33);
  EXPECT_NE(b.tmItalic, 0);
  // The em is exact, but the width ratio is loose because the two fonts are different faces, one
  // upright and one italic: 2.6 to 3.4 passes.
  EXPECT_NEAR(double(LOWORD(eb)) / LOWORD(ea), 3.0, 0.4);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
  DeleteObject(big);
}

TEST(TextOut, TextColourPixelsOnlyInsideTheExtent) {
  Canvas c(120, 40);
  HFONT f = DialogFont();
  SelectObject(c.hdc(), f);
  SetTextColor(c.hdc(), RGB(255, 0, 0));
  SetBkMode(c.hdc(), TRANSPARENT);
  ASSERT_TRUE(TextOut(c.hdc(), 10, 8, "Shrink/Expand", -1));
  DWORD ext = GetTextExtent(c.hdc(), "Shrink/Expand", 13);
  IRect box{10, 8, 10 + LOWORD(ext), 8 + HIWORD(ext)};
  IRect ink = c.BoundsNot(kBackdrop);
  EXPECT_FALSE(ink.Empty());
  // Intersecting leaves the ink's bounds unchanged only if they lie wholly inside the box.
  EXPECT_EQ(ink.Intersect(box), ink) << "ink outside the extent";
  EXPECT_GT(ink.right - ink.left, LOWORD(ext) * 3 / 4);
  // The two counts add up to the whole canvas only if no third colour appears, so blended edge
  // pixels would fail here.
  EXPECT_EQ(c.Count(kBackdrop) + c.Count(kRed), 120 * 40);

  // OPAQUE: the whole cell in the background colour behind the text.
  Canvas o(120, 40);
  // No SetBkMode on this canvas: it relies on a new context's default mode being OPAQUE, and on
  // its default text colour being black.
  SelectObject(o.hdc(), f);
  SetBkColor(o.hdc(), RGB(192, 192, 192));
  TextOut(o.hdc(), 10, 8, "Shrink/Expand", 13);
  EXPECT_EQ(o.BoundsNot(kBackdrop), box);
  EXPECT_EQ(o.Count(kLtGray) + o.Count(kBlack), LOWORD(ext) * HIWORD(ext));
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  SelectObject(o.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(ExtTextOut, OpaqueRectangleAndClipping) {
  Canvas c(60, 30);
  SetBkColor(c.hdc(), RGB(255, 255, 255));
  RECT rc{5, 5, 20, 25};
  // The system font's cell is 16 high, so from y = 5 the text ends at 21 and the rows down to 25
  // come from the opaque fill alone. Clipping has to cut the eight letters at x = 20.
  ExtTextOut(c.hdc(), 5, 5, ETO_OPAQUE | ETO_CLIPPED, &rc, "WWWWWWWW", 8,
             nullptr);
  EXPECT_EQ(c.BoundsNot(kBackdrop), (IRect{5, 5, 20, 25}));
  EXPECT_GT(c.Count(kBlack), 0);
}

TEST(DrawText, AlignmentInsideTheRectangle) {
  struct Case {
    UINT fmt;
  } cases[] = {{DT_LEFT},
               {DT_CENTER},
               {DT_RIGHT},
               {DT_CENTER | DT_VCENTER},
               {DT_RIGHT | DT_BOTTOM}};
  for (Case k : cases) {
    Canvas c(100, 40);
    SetBkMode(c.hdc(), TRANSPARENT);
    HFONT f = DialogFont();
    SelectObject(c.hdc(), f);
    DWORD ext = GetTextExtent(c.hdc(), "Output", 6);
    int w = LOWORD(ext), h = HIWORD(ext);
    RECT rc{10, 5, 90, 35};
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE.
    int height = DrawText(c.hdc(), "Output", -1, &rc, k.fmt | DT_SINGLELINE);
    EXPECT_GT(height, 0);
    // DT_LEFT is zero and cannot be tested as a bit, so it falls through to the last branch. The
    // rectangle is 80 wide: a text of w = 30 starts at 35 centred and at 60 right-aligned.
    int x     = k.fmt & DT_CENTER  ? 10 + (80 - w) / 2
                : k.fmt & DT_RIGHT ? 90 - w
                                   : 10;
    int y     = k.fmt & DT_VCENTER  ? 5 + (30 - h) / 2
                : k.fmt & DT_BOTTOM ? 35 - h
                                    : 5;
    IRect ink = c.BoundsNot(kBackdrop);
    EXPECT_EQ(ink.Intersect({x, y, x + w, y + h}), ink) << k.fmt;
    EXPECT_LE(ink.left - x, 2) << k.fmt; // the ink starts near the cell's edge
    SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

TEST(DrawText, WordBreakWrapsAtSpacesAndInsideLongWords) {
  Canvas c(200, 200);
  HFONT f = DialogFont();
  SelectObject(c.hdc(), f);
  TEXTMETRIC tm{};
  GetTextMetrics(c.hdc(), &tm);
  int wordW = LOWORD(GetTextExtent(c.hdc(), "bitmap", 6));
  // Room for one word per line.
  RECT rc{0, 0, int16_t(wordW + 4), 0};
  // The 4 spare pixels cannot hold a space and another word, so each word gets its own line: with
  // a cell of 13, the height is 39. The top is 0, so the return value and rc.bottom agree.
  int h = DrawText(c.hdc(), "bitmap bitmap bitmap", -1, &rc,
                   DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 3 * tm.tmHeight);
  EXPECT_EQ(rc.bottom, 3 * tm.tmHeight);
  EXPECT_LE(rc.right, wordW + 4);
  // A word wider than the line breaks inside it, never lost.
  RECT narrow{0, 0, int16_t(wordW / 2), 0};
  h = DrawText(c.hdc(), "bitmap", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(h, 2 * tm.tmHeight);
  // Explicit line breaks; no drawing with DT_CALCRECT.
  RECT lines{0, 0, 150, 0};
  // "\r\n" counts as one break, which makes three lines and not four.
  EXPECT_EQ(DrawText(c.hdc(), "a\nb\r\nc", -1, &lines, DT_CALCRECT),
            3 * tm.tmHeight);
  EXPECT_EQ(c.Count(kBackdrop), 200 * 200);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Rows below the baseline that hold ink across the first character cell.
int UnderlinePixels(const Canvas &c, int x0, int x1, int y) {
  // Counts black pixels in row y from x0 up to but not including x1; a result of x1 - x0 means an
  // unbroken line.
  int n = 0;
  for (int x = x0; x < x1; ++x)
    n += c.At(x, y) == kBlack;
  return n;
}

TEST(DrawText, MnemonicUnderlinesTheNextCharacter) {
  HFONT f = DialogFont();
  struct Case {
    const char *text;
    UINT fmt;
    const char *shown; // what is measured
    bool underlined;
  } cases[] = {
      {"&Open", 0, "Open", true},
      {"&&Open", 0, "&Open", false},
      {"&Open", DT_NOPREFIX, "&Open", false},
  };
  for (const Case &k : cases) {
    Canvas c(120, 30);
    SelectObject(c.hdc(), f);
    SetBkMode(c.hdc(), TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.hdc(), &tm);
    RECT rc{0, 0, 120, 30};
    RECT calc = rc;
    // Measuring overwrites the rectangle, so it works on a copy and the drawing below still gets
    // the full one. The left is 0, which makes calc.right the text's width.
    DrawText(c.hdc(), k.text, -1, &calc, k.fmt | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, LOWORD(GetTextExtent(c.hdc(), k.shown, -1)))
        << k.text;
    DrawText(c.hdc(), k.text, -1, &rc, k.fmt | DT_SINGLELINE);
    // One character of the shown text: "O" in the first case, the literal "&" in the other two.
    int firstW = LOWORD(GetTextExtent(c.hdc(), k.shown, 1));
    // Descenders such as that of "p" can reach this row below the baseline, so the checks ask
    // whether the row is filled from end to end, not whether it is empty.
    int y      = tm.tmAscent + 1;
    int under  = UnderlinePixels(c, 0, firstW, y);
    if (k.underlined)
      EXPECT_EQ(under, firstW) << k.text;
    else
      EXPECT_LT(under, firstW) << k.text;
    // Never under the other letters.
    int restW = LOWORD(GetTextExtent(c.hdc(), k.shown, -1));
    EXPECT_LT(UnderlinePixels(c, firstW, restW, y), restW - firstW) << k.text;
    SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(f);
}

TEST(GrayString, DrawsInTheGrayTextColour) {
  Canvas c(80, 20);
  const char *s = "Gray";
  // With a null output procedure the LPARAM is taken as the text itself, 4 characters drawn at (2,
  // 2); the zero width and height leave the size to be measured from the text.
  GrayString(c.hdc(), 0, nullptr, reinterpret_cast<LPARAM>(s), 4, 2, 2, 0, 0);
  EXPECT_GT(c.Count(kDkGray), 0);
  EXPECT_EQ(c.Count(kDkGray) + c.Count(kBackdrop), 80 * 20);
  EXPECT_EQ(GetTextColor(c.hdc()), RGB(0, 0, 0)); // put back afterwards
}

TEST(TextOut, InvalidUtf8AndEmptyStringsAreSafe) {
  Canvas c(60, 20);
  // Three kinds of bad input: a byte that never occurs in UTF-8, a lead byte followed by "("
  // instead of a continuation, and a three-byte sequence cut off at the end. sizeof bad - 1 leaves
  // out the terminator, so the decoder must stop after 5 bytes.
  const char bad[] = "\xff\xc3(\xe2\x82";
  EXPECT_TRUE(TextOut(c.hdc(), 0, 0, bad, sizeof bad - 1));
  EXPECT_TRUE(TextOut(c.hdc(), 0, 0, "", 0));
  EXPECT_EQ(LOWORD(GetTextExtent(c.hdc(), "", 0)), 0);
  // Invalid bytes still take up width; they are not dropped from the text.
  EXPECT_GT(LOWORD(GetTextExtent(c.hdc(), bad, sizeof bad - 1)), 0);
}

} // namespace
