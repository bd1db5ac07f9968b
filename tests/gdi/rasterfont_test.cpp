// rasterfont_test.cpp - the font mapper's raster faces: which requests get
// MS Sans Serif and System, their pixels against FreeType's own rendering
// of the .fon files, GDI's emboldening, the ANSI code page, and characters
// that come from a fallback face.
#include "../fontref.h"
#include "gdi_fixture.h"
#include "posix_names.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HFONT MakeFont(const char *face, int height, int weight = FW_NORMAL,
               BYTE italic = 0, int width = 0) {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWidth  = static_cast<int16_t>(width);
  lf.lfWeight = static_cast<int16_t>(weight);
  lf.lfItalic = italic;
  strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

bool IsRaster(const TEXTMETRIC &tm) {
  return (tm.tmPitchAndFamily & 0x06) == 0; // neither vector nor TrueType
}

// Draws `text` black at (x, y) and checks that the black pixels of the
// canvas are exactly `ink` placed there.
void ExpectInk(const Canvas &c, const fontref::Ink &ink, int x, int y,
               const std::string &what) {
  ASSERT_TRUE(ink.ok) << "no reference rendering for " << what;
  int wrong = 0;
  for (int py = 0; py < c.height(); ++py)
    for (int px = 0; px < c.width(); ++px)
      if ((c.At(px, py) == kBlack) != ink.At(px - x, py - y))
        ++wrong;
  EXPECT_EQ(wrong, 0) << what;
  EXPECT_GT(ink.Count(), 0) << what;
}

void DrawBlack(Canvas &c, HFONT f, const char *utf8, int x, int y) {
  SelectObject(c.hdc(), f);
  SetBkMode(c.hdc(), TRANSPARENT);
  SetTextColor(c.hdc(), RGB(0, 0, 0));
  TextOut(c.hdc(), x, y, utf8, -1);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
}

TEST(RasterFonts, NamesAndSizesPickTheFacesOfTheirFiles) {
  struct Case {
    const char *face;
    int height, weight;
    BYTE italic;
    const char *file; // nullptr: an outline face serves
    int index, cell;
  } const cases[] = {
      {"MS Sans Serif", -11, FW_NORMAL, 0, fontref::kSansSerif, 0, 13},
      {"Helv", -11, FW_NORMAL, 0, fontref::kSansSerif, 0, 13},
      {"helv", 13, FW_NORMAL, 0, fontref::kSansSerif, 0, 13},
      {"Helv", 0, FW_NORMAL, 0, fontref::kSansSerif, 0, 13},
      {"MS Sans Serif", -13, FW_NORMAL, 0, fontref::kSansSerif, 1, 16},
      {"MS Sans Serif", 20, FW_NORMAL, 0, fontref::kSansSerif, 2, 20},
      {"System", 0, FW_NORMAL, 0, fontref::kSystem, 0, 16},
      {"System", 16, FW_BOLD, 0, fontref::kSystem, 0, 16},
      // Other sizes, italics and TrueType names keep the outline faces.
      {"MS Sans Serif", -12, FW_NORMAL, 0, nullptr, 0, 0},
      {"MS Sans Serif", -11, FW_NORMAL, 1, nullptr, 0, 0},
      {"System", -11, FW_NORMAL, 0, nullptr, 0, 0},
      {"Arial", -11, FW_NORMAL, 0, nullptr, 0, 0},
  };
  for (const Case &k : cases) {
    std::string what = std::string(k.face) + " " + std::to_string(k.height) +
                       (k.italic ? " italic" : "");
    HFONT f = MakeFont(k.face, k.height, k.weight, k.italic);
    Canvas c(90, 30);
    SelectObject(c.hdc(), f);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.hdc(), &tm)) << what;
    EXPECT_EQ(IsRaster(tm), k.file != nullptr) << what;
    if (k.file) {
      EXPECT_EQ(tm.tmHeight, k.cell) << what;
      EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << what;
      EXPECT_EQ(tm.tmOverhang, 0) << what; // nothing emboldened here
      DrawBlack(c, f, "Agy!", 3, 4);
      ExpectInk(c, fontref::Render(k.file, k.index, "Agy!", false), 3, 4, what);
    }
    DeleteObject(f);
  }
}

TEST(RasterFonts, StockSystemFontIsTheSystemRasterFace) {
  Canvas c(90, 30);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.hdc(), &tm));
  EXPECT_TRUE(IsRaster(tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD); // the face is bold of its own
  EXPECT_EQ(tm.tmOverhang, 0);
  SetBkMode(c.hdc(), TRANSPARENT);
  TextOut(c.hdc(), 2, 5, "Close", -1);
  ExpectInk(c, fontref::Render(fontref::kSystem, 0, "Close", false), 2, 5,
            "SYSTEM_FONT");
}

TEST(RasterFonts, BoldIsEachGlyphTwiceOnePixelApartWithWiderAdvances) {
  HFONT plain = MakeFont("MS Sans Serif", -11);
  HFONT bold  = MakeFont("MS Sans Serif", -11, FW_BOLD);
  Canvas c(120, 30);
  TEXTMETRIC p{}, b{};
  SelectObject(c.hdc(), plain);
  GetTextMetrics(c.hdc(), &p);
  DWORD plainExt = GetTextExtent(c.hdc(), "Select Bitmap", 13);
  SelectObject(c.hdc(), bold);
  GetTextMetrics(c.hdc(), &b);
  DWORD boldExt = GetTextExtent(c.hdc(), "Select Bitmap", 13);

  EXPECT_EQ(b.tmHeight, p.tmHeight);
  EXPECT_EQ(b.tmAveCharWidth, p.tmAveCharWidth + 1);
  EXPECT_EQ(b.tmMaxCharWidth, p.tmMaxCharWidth + 1);
  EXPECT_EQ(p.tmOverhang, 0);
  EXPECT_EQ(b.tmOverhang, 1);
  EXPECT_EQ(p.tmWeight, FW_NORMAL);
  EXPECT_EQ(b.tmWeight, FW_BOLD);
  EXPECT_EQ(LOWORD(boldExt), LOWORD(plainExt) + 13); // one more per letter

  DrawBlack(c, bold, "Select Bitmap", 4, 6);
  fontref::Ink ink =
      fontref::Render(fontref::kSansSerif, 0, "Select Bitmap", true);
  EXPECT_EQ(ink.width, LOWORD(boldExt));
  ExpectInk(c, ink, 4, 6, "bold Select Bitmap");
  DeleteObject(plain);
  DeleteObject(bold);
}

TEST(RasterFonts, CharactersOfTheAnsiCodePageUseTheirGlyphs) {
  // UTF-8 text, and a raw byte that is not UTF-8, both end up at the
  // face's glyph of the ANSI code.
  struct Case {
    const char *utf8;
    std::string ansi;
  } const cases[] = {
      {"caf\xC3\xA9", "caf\xE9"}, // e acute
      {"\xE2\x82\xAC"
       "5",
       "\x80"
       "5"},                          // euro sign
      {"it\xE2\x80\x99s", "it\x92s"}, // right single quote
      {"it\x92s", "it\x92s"},         // the byte itself
  };
  HFONT f = MakeFont("MS Sans Serif", -11);
  for (const Case &k : cases) {
    Canvas c(60, 20);
    DrawBlack(c, f, k.utf8, 1, 2);
    ExpectInk(c, fontref::Render(fontref::kSansSerif, 0, k.ansi, false), 1, 2,
              k.ansi);
  }
  DeleteObject(f);
}

// Whether fontconfig knows a face with this character.
bool SomeFaceHas(uint32_t cp) {
  FcPattern *pat = FcPatternCreate();
  FcCharSet *cs  = FcCharSetCreate();
  FcCharSetAddChar(cs, cp);
  FcPatternAddCharSet(pat, FC_CHARSET, cs);
  FcObjectSet *os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet *set  = FcFontList(nullptr, pat, os);
  bool has        = set && set->nfont > 0;
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  return has;
}

TEST(RasterFonts, MissingCharactersComeFromAFaceThatHasThem) {
  // Two different characters that the face lacks: drawn from a fallback
  // they differ, where the face's default glyph or a box would be alike.
  struct Case {
    const char *face;
    int height;
    const char *a, *b;
    uint32_t cp;
  } const cases[] = {
      {"MS Sans Serif", -11, "\xD0\x96", "\xD0\x94", 0x416}, // Cyrillic
      {"MS Sans Serif", -11, "\xE3\x81\x82", "\xE3\x81\x84", 0x3042}, // kana
      {"System", 16, "\xE3\x81\x82", "\xE3\x81\x84", 0x3042},
      {"Arial", -11, "\xE3\x81\x82", "\xE3\x81\x84", 0x3042},
  };
  for (const Case &k : cases) {
    std::string what = std::string(k.face) + " " + k.a;
    if (!SomeFaceHas(k.cp)) {
      ADD_FAILURE() << "no installed face has " << what
                    << ": run scripts/deps.sh";
      continue;
    }
    HFONT f = MakeFont(k.face, k.height);
    Canvas ca(40, 30), cb(40, 30);
    SelectObject(ca.hdc(), f);
    TEXTMETRIC tm{};
    GetTextMetrics(ca.hdc(), &tm);
    DWORD ext = GetTextExtent(ca.hdc(), k.a, -1);
    DrawBlack(ca, f, k.a, 2, 2);
    DrawBlack(cb, f, k.b, 2, 2);
    win16::IRect ink = ca.BoundsNot(kBackdrop);
    ASSERT_FALSE(ink.Empty()) << what;
    // Within the line's cell, about an em wide and high.
    EXPECT_GE(ink.top, 2) << what;
    EXPECT_LE(ink.bottom, 2 + tm.tmHeight) << what;
    EXPECT_GE(ink.bottom - ink.top, (tm.tmHeight - tm.tmInternalLeading) / 2)
        << what;
    EXPECT_GT(LOWORD(ext), 0) << what;
    EXPECT_LE(ink.right, 2 + LOWORD(ext) + 1) << what;
    int differ = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        differ += ca.At(x, y) != cb.At(x, y);
    EXPECT_GT(differ, 4) << what << " and " << k.b << " look alike";
    DeleteObject(f);
  }
}

TEST(RasterFonts, WithoutTheRasterFilesTheOutlineFacesServe) {
  setenv("WIN16_RASTER_FONT_DIR", "/nonexistent-raster-fonts", 1);
  HFONT f = MakeFont("MS Sans Serif", -11, FW_BOLD);
  Canvas c(60, 20);
  SelectObject(c.hdc(), f);
  TEXTMETRIC tm{};
  bool got = GetTextMetrics(c.hdc(), &tm);
  unsetenv("WIN16_RASTER_FONT_DIR");
  ASSERT_TRUE(got);
  EXPECT_FALSE(IsRaster(tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
  EXPECT_EQ(tm.tmOverhang, 0);
  EXPECT_GT(LOWORD(GetTextExtent(c.hdc(), "Helv", 4)), 0);
  SelectObject(c.hdc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

} // namespace
