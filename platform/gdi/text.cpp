// text.cpp - fonts and text: a FontObject's LOGFONT resolved to a face,
// glyphs rendered by FreeType in monochrome, and TextOut, ExtTextOut,
// GetTextExtent, GetTextMetrics, GetTextFace, DrawText and GrayString on
// top.
//
// The font mapper: "MS Sans Serif", "Helv" and "System" at the sizes of
// their raster faces get those faces (rasterfonts.cpp says where), read
// through FreeType's Windows FNT driver, with the metrics of their FNT
// headers. Every other request goes through fontconfig to a Liberation
// face, rendered with hinting. A raster face asked for bold that is not
// bold itself is emboldened as GDI does it: each glyph drawn twice, the
// second copy one pixel to the right, one pixel more on every advance, on
// tmAveCharWidth and on tmMaxCharWidth, and a tmOverhang of 1. Characters
// that a face lacks come from a face fontconfig picks for that character,
// at the nearest pixel size.
//
// Outline sizes at 96 pixels per inch: lfHeight < 0 is the em height in
// pixels, > 0 the cell height (ascent + descent), 0 a 13-pixel cell. A
// raster face matches when lfHeight is its cell, or minus its em (the
// cell less its internal leading), or 0 for the family's first face, and
// lfWidth is 0 or its average width. Outline ascent and descent come from
// the face's Windows metrics (OS/2 usWinAscent and usWinDescent), and
// tmAveCharWidth is the mean advance of 'a' to 'z' as rendered; a
// non-zero lfWidth stretches the glyphs so that this mean (unhinted) comes
// out at lfWidth. Text is UTF-8; a byte that does not start a valid
// sequence stands for the Latin-1 character of its value.
#include "gdi.h"
#include "hooks.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

using namespace win16;
using namespace win16::gdi;

namespace {

struct Glyph {
  int width = 0, height = 0; // bitmap
  int left = 0, top = 0;     // bitmap offset from the pen, top above baseline
  int advance = 0;
  std::vector<uint8_t> bits; // 1 per set pixel, width * height
};

// FreeType and fontconfig are let go at exit, so that nothing they hold
// looks like a leak; by then the GDI table may still hold fonts, whose
// faces FT_Done_FreeType frees with the library.
FT_Library g_library = nullptr;
bool g_fontconfigUp  = false;
bool g_released      = false;

void ReleaseFallbackLists();

void ReleaseFontLibraries() {
  g_released = true;
  if (g_library)
    FT_Done_FreeType(g_library);
  g_library = nullptr;
  if (g_fontconfigUp) {
    ReleaseFallbackLists();
    FcFini(); // no other pattern outlives the call that made it
  }
  g_fontconfigUp = false;
}

void ReleaseAtExit() {
  static bool registered = false;
  if (!registered)
    registered = atexit(ReleaseFontLibraries) == 0;
}

struct FontFace {
  FT_Face face = nullptr;
  int em       = 13;
  int height = 13, ascent = 10, descent = 3;
  int externalLeading = 0;
  int aveWidth = 6, maxWidth = 12;
  bool mono  = false;
  int family = FF_SWISS;
  // A raster face: its glyphs are numbered in the ANSI code page.
  bool raster   = false;
  bool bold     = false; // asked for bold (lfWeight of 600 or more)
  bool italic   = false;
  bool embolden = false; // the face is drawn twice, one pixel apart
  int weight    = 0;     // tmWeight; 0: the LOGFONT's
  int firstChar = 0x20, lastChar = 0xFF, defaultChar = 0x80, breakChar = 0x20;
  // Faces that fontconfig picked for missing characters, by file and
  // index; nullptr where one would not open.
  std::unordered_map<std::string, FT_Face> fallbacks;
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~FontFace() {
    if (g_released)
      return;
    if (face)
      FT_Done_Face(face);
    for (auto &fb : fallbacks)
      if (fb.second)
        FT_Done_Face(fb.second);
  }
};

FT_Library Library() {
  if (!g_library && !g_released) {
    if (FT_Init_FreeType(&g_library) != 0)
      g_library = nullptr;
    else
      ReleaseAtExit();
  }
  return g_library;
}

std::string Lower(const char *s) {
  std::string r;
  for (; *s; ++s)
    r += static_cast<char>(tolower(static_cast<unsigned char>(*s)));
  return r;
}

// Which Liberation family stands in for a Windows face name.
const char *FamilyFor(const LOGFONT &lf, int *family, bool *mono) {
  std::string n = Lower(lf.lfFaceName);
  if (n == "courier" || n == "courier new" || n == "fixedsys" ||
      n == "terminal") {
    *family = FF_MODERN;
    *mono   = true;
    return "Liberation Mono";
  }
  if (n == "tms rmn" || n == "times new roman" || n == "times") {
    *family = FF_ROMAN;
    return "Liberation Serif";
  }
  bool known = n.empty() || n == "helv" || n == "ms sans serif" ||
               n == "system" || n == "arial" || n == "helvetica";
  if (!known && (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) {
    *family = FF_ROMAN;
    return "Liberation Serif";
  }
  if (!known && ((lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
                 (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)) {
    *family = FF_MODERN;
    *mono   = true;
    return "Liberation Mono";
  }
  *family = FF_SWISS;
  return "Liberation Sans";
}

bool FontconfigUp() {
  if (!g_fontconfigUp) {
    static bool failed = false;
    if (failed || g_released)
      return false;
    g_fontconfigUp = FcInit() == FcTrue;
    failed         = !g_fontconfigUp;
    if (failed)
      return false;
    ReleaseAtExit();
  }
  return true;
}

bool FindFontFile(const char *familyName, bool bold, bool italic,
                  std::string *path, int *index) {
  if (!FontconfigUp())
    return false;
  FcPattern *pat = FcPatternCreate();
  if (!pat)
    return false;
  FcPatternAddString(pat, FC_FAMILY,
                     reinterpret_cast<const FcChar8 *>(familyName));
  FcPatternAddInteger(pat, FC_WEIGHT,
                      bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern *match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!match)
    return false;
  FcChar8 *file = nullptr;
  int idx       = 0;
  bool found    = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    *path = reinterpret_cast<const char *>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &idx);
    *index = idx;
  }
  FcPatternDestroy(match);
  return found;
}

// fontconfig's faces in order of preference for a family, weight, slant
// and size, sorted once per kind of request: looking a character up is
// then a walk down the list.
std::unordered_map<std::string, FcFontSet *> &FallbackLists() {
  static auto *lists = new std::unordered_map<std::string, FcFontSet *>;
  return *lists;
}

void ReleaseFallbackLists() {
  for (auto &l : FallbackLists())
    if (l.second)
      FcFontSetDestroy(l.second);
  FallbackLists().clear();
}

FcFontSet *FallbackList(const char *familyName, bool bold, bool italic,
                        int pixels) {
  std::string key = std::string(familyName) + (bold ? "/b" : "/-") +
                    (italic ? "i/" : "-/") + std::to_string(pixels);
  auto &lists = FallbackLists();
  auto it     = lists.find(key);
  if (it != lists.end())
    return it->second;
  FcFontSet *set = nullptr;
  if (FcPattern *pat = FcPatternCreate()) {
    FcPatternAddString(pat, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(familyName));
    FcPatternAddInteger(pat, FC_WEIGHT,
                        bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT,
                        italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pat, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    set = FcFontSort(nullptr, pat, FcTrue, nullptr, &res);
    FcPatternDestroy(pat);
  }
  lists.emplace(key, set);
  return set;
}

// The first face, in fontconfig's order for the family, that has the
// character. Where no face has it, the display may bring one (the page
// fetches its fallback face then): fontconfig takes it in and the lists
// are sorted anew.
bool FindFallbackFile(const char *familyName, uint32_t cp, bool bold,
                      bool italic, int pixels, std::string *path, int *index,
                      bool fetched = false) {
  if (!FontconfigUp())
    return false;
  FcFontSet *set = FallbackList(familyName, bold, italic, pixels);
  if (!set)
    return false;
  if (!fetched && hooks::fetchFaceFor) {
    bool any = false;
    for (int i = 0; i < set->nfont && !any; ++i) {
      FcCharSet *has = nullptr;
      any = FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) ==
                FcResultMatch &&
            FcCharSetHasChar(has, cp);
    }
    const char *file = any ? nullptr : hooks::fetchFaceFor(cp);
    if (file && FcConfigAppFontAddFile(
                    nullptr, reinterpret_cast<const FcChar8 *>(file))) {
      ReleaseFallbackLists();
      return FindFallbackFile(familyName, cp, bold, italic, pixels, path, index,
                              true);
    }
  }
  for (int i = 0; i < set->nfont; ++i) {
    FcCharSet *has = nullptr;
    FcChar8 *file  = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) !=
            FcResultMatch ||
        !FcCharSetHasChar(has, cp) ||
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    int idx = 0;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &idx);
    *path  = reinterpret_cast<const char *>(file);
    *index = idx;
    return true;
  }
  return false;
}

// Sizes a face for f: an outline face at f's em, a bitmap face at its
// strike nearest to f's cell.
void SizeLike(FT_Face face, const FontFace &f) {
  if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.em));
    return;
  }
  int best = 0;
  for (int i = 1; i < face->num_fixed_sizes; ++i)
    if (std::abs(face->available_sizes[i].height - f.height) <
        std::abs(face->available_sizes[best].height - f.height))
      best = i;
  FT_Select_Size(face, best);
}

// The face that stands in for f where f lacks the character, or nullptr.
FT_Face FallbackFace(FontFace &f, uint32_t cp) {
  FT_Library lib = Library();
  std::string path;
  int index              = 0;
  const char *familyName = f.mono                 ? "Liberation Mono"
                           : f.family == FF_ROMAN ? "Liberation Serif"
                                                  : "Liberation Sans";
  if (!lib ||
      !FindFallbackFile(familyName, cp, f.bold, f.italic, f.em, &path, &index))
    return nullptr;
  std::string key = path + "#" + std::to_string(index);
  auto it         = f.fallbacks.find(key);
  if (it != f.fallbacks.end())
    return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), index, &face) != 0)
    face = nullptr;
  if (face)
    SizeLike(face, f);
  f.fallbacks.emplace(key, face);
  return face;
}

const Glyph &GlyphOf(FontFace &f, uint32_t cp);

void Measure(FontFace &f, const LOGFONT &lf) {
  int cell = lf.lfHeight > 0 ? lf.lfHeight : lf.lfHeight == 0 ? 13 : 0;
  // A cap on sizes keeps a silly LOGFONT from asking for huge glyphs.
  constexpr int kMaxPixels = 512;
  if (cell > kMaxPixels)
    cell = kMaxPixels;
  int emReq    = lf.lfHeight < 0 ? std::min<int>(-lf.lfHeight, kMaxPixels) : 0;
  FT_Face face = f.face;
  if (!face) {
    f.height   = cell ? cell : emReq + emReq / 5 + 1;
    f.ascent   = f.height * 4 / 5;
    f.descent  = f.height - f.ascent;
    f.em       = std::max(1, f.height - 2);
    f.aveWidth = std::max(1, f.em / 2);
    f.maxWidth = f.em;
    return;
  }
  double upem = face->units_per_EM ? face->units_per_EM : 2048;
  double wAsc = face->ascender, wDesc = -face->descender;
  double lineGap = 0;
  if (auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      wAsc  = os2->usWinAscent;
      wDesc = os2->usWinDescent;
    }
  }
  if (auto *hhea =
          static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
    lineGap =
        std::max(0.0, hhea->Line_Gap - ((wAsc + wDesc) -
                                        (hhea->Ascender - hhea->Descender)));
  if (wAsc + wDesc <= 0)
    wAsc = upem, wDesc = upem / 4;
  if (emReq > 0) {
    f.em      = emReq;
    f.ascent  = static_cast<int>(std::ceil(wAsc * f.em / upem - 1e-6));
    f.descent = static_cast<int>(std::ceil(wDesc * f.em / upem - 1e-6));
    f.height  = f.ascent + f.descent;
  } else {
    f.height = cell;
    f.em     = std::max(
            1, static_cast<int>(std::lround(cell * upem / (wAsc + wDesc))));
    f.ascent  = static_cast<int>(std::lround(cell * wAsc / (wAsc + wDesc)));
    f.descent = cell - f.ascent;
  }
  f.externalLeading = static_cast<int>(std::lround(lineGap * f.em / upem));

  // Horizontal size: the em, or stretched so that the mean lowercase
  // advance meets lfWidth.
  int emX = f.em;
  if (lf.lfWidth > 0) {
    double sum = 0;
    int n      = 0;
    for (uint32_t c = 'a'; c <= 'z'; ++c) {
      FT_Fixed adv;
      FT_UInt gi = FT_Get_Char_Index(face, c);
      if (gi && FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &adv) == 0) {
        sum += adv;
        ++n;
      }
    }
    if (n > 0 && sum > 0)
      emX = std::clamp(
          static_cast<int>(std::lround(std::min<int>(lf.lfWidth, kMaxPixels) *
                                       upem / (sum / n))),
          1, 2 * kMaxPixels);
  }
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(emX),
                     static_cast<FT_UInt>(f.em));
  int sum = 0;
  for (uint32_t c = 'a'; c <= 'z'; ++c)
    sum += GlyphOf(f, c).advance;
  f.aveWidth = std::max(1, static_cast<int>(std::lround(sum / 26.0)));
  f.maxWidth = std::max<int>(
      f.aveWidth,
      static_cast<int>((face->size->metrics.max_advance + 63) >> 6));
}

// Copies a rendered FreeType bitmap into g.
void TakeBitmap(Glyph &g, FT_GlyphSlot slot) {
  const FT_Bitmap &bm = slot->bitmap;
  g.advance           = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left              = slot->bitmap_left;
  g.top               = slot->bitmap_top;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO &&
      bm.pixel_mode != FT_PIXEL_MODE_GRAY)
    return;
  g.width  = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.bits.assign(size_t(g.width) * size_t(g.height), 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char *row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      bool on                         = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                            ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                            : row[x] >= 128;
      g.bits[size_t(y) * g.width + x] = on;
    }
  }
}

// GDI's bold: the glyph ORed with itself one pixel to the right, and one
// pixel more of advance.
void Embolden(Glyph &g) {
  if (g.width > 0 && g.height > 0) {
    int w = g.width + 1;
    std::vector<uint8_t> bits(size_t(w) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.bits[size_t(y) * g.width + x]) {
          bits[size_t(y) * w + x]     = 1;
          bits[size_t(y) * w + x + 1] = 1;
        }
    g.width = w;
    g.bits.swap(bits);
  }
  g.advance += 1;
}

bool LoadGlyph(Glyph &g, FT_Face face, FT_UInt gi) {
  if (!face || g_released ||
      FT_Load_Glyph(face, gi,
                    FT_LOAD_RENDER | FT_LOAD_TARGET_MONO |
                        FT_LOAD_MONOCHROME) != 0)
    return false;
  TakeBitmap(g, face->glyph);
  return true;
}

const Glyph &GlyphOf(FontFace &f, uint32_t cp) {
  auto it = f.glyphs.find(cp);
  if (it != f.glyphs.end())
    return it->second;
  Glyph g;
  FT_UInt gi = 0;
  if (f.face && !g_released) {
    if (f.raster) {
      int code = AnsiCode(cp);
      if (code >= f.firstChar && code <= f.lastChar)
        gi = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(code));
    } else {
      gi = FT_Get_Char_Index(f.face, cp);
    }
  }
  bool loaded = false;
  // Control characters are in no face: they take the missing glyph.
  if (!gi && cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0) && !g_released) {
    if (FT_Face fb = FallbackFace(f, cp)) {
      loaded = LoadGlyph(g, fb, FT_Get_Char_Index(fb, cp));
      // Asked for bold, a face that is not bold is emboldened GDI's way;
      // a bold one is not thickened twice.
      if (loaded && f.bold && !(fb->style_flags & FT_STYLE_FLAG_BOLD))
        Embolden(g);
    }
  }
  if (!loaded) {
    if (!gi && f.raster && f.face)
      gi = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(f.defaultChar));
    loaded = LoadGlyph(g, f.face, gi);
    if (loaded && f.embolden)
      Embolden(g);
  }
  if (!loaded)
    g.advance = f.aveWidth;
  return f.glyphs.emplace(cp, std::move(g)).first->second;
}

// Opens the raster face for lf in file, and takes its metrics, when one
// of the file's faces has the size lf asks for.
bool OpenRasterFace(FontFace &f, FT_Library lib, const std::string &file,
                    const LOGFONT &lf) {
  if (lf.lfItalic)
    return false; // italic comes from the outline faces
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), -1, &face) != 0)
    return false;
  FT_Long count = face->num_faces;
  FT_Done_Face(face);
  for (FT_Long i = 0; i < count; ++i) {
    if (FT_New_Face(lib, file.c_str(), i, &face) != 0)
      continue;
    FT_WinFNT_HeaderRec h;
    if (FT_Get_WinFNT_Header(face, &h) != 0 || face->num_charmaps < 1 ||
        face->num_fixed_sizes < 1) {
      FT_Done_Face(face);
      continue;
    }
    int cell     = h.pixel_height;
    int em       = cell - h.internal_leading;
    bool heavy   = h.weight >= 600;
    bool thicken = lf.lfWeight >= 600 && !heavy;
    int ave      = h.avg_width + (thicken ? 1 : 0);
    bool size    = lf.lfHeight == 0  ? i == 0
                   : lf.lfHeight > 0 ? lf.lfHeight == cell
                                     : -lf.lfHeight == em;
    bool width =
        lf.lfWidth == 0 || lf.lfWidth == ave || lf.lfWidth == h.avg_width;
    if (!size || !width) {
      FT_Done_Face(face);
      continue;
    }
    FT_Set_Charmap(face, face->charmaps[0]);
    FT_Select_Size(face, 0);
    f.face            = face;
    f.raster          = true;
    f.embolden        = thicken;
    f.height          = cell;
    f.ascent          = h.ascent;
    f.descent         = cell - h.ascent;
    f.em              = em;
    f.externalLeading = h.external_leading;
    f.aveWidth        = ave;
    f.maxWidth        = h.max_width + (thicken ? 1 : 0);
    f.weight          = thicken ? FW_BOLD : h.weight;
    f.firstChar       = h.first_char;
    f.lastChar        = h.last_char;
    f.defaultChar     = h.first_char + h.default_char;
    f.breakChar       = h.first_char + h.break_char;
    f.mono            = (h.pitch_and_family & 1) == 0;
    return true;
  }
  return false;
}

FontFace *Resolve(FontObject *font) {
  if (!font)
    return nullptr;
  if (font->face)
    return static_cast<FontFace *>(font->face.get());
  try {
    auto f                 = std::make_shared<FontFace>();
    const LOGFONT &lf      = font->lf;
    const char *familyName = FamilyFor(lf, &f->family, &f->mono);
    f->bold                = lf.lfWeight >= 600;
    f->italic              = lf.lfItalic != 0;
    std::string path;
    int index       = 0;
    FT_Library lib  = Library();
    std::string fnt = RasterFontFile(lf.lfFaceName);
    bool raster     = lib && !fnt.empty() && OpenRasterFace(*f, lib, fnt, lf);
    if (!raster && lib &&
        FindFontFile(familyName, f->bold, f->italic, &path, &index)) {
      if (FT_New_Face(lib, path.c_str(), index, &f->face) != 0)
        f->face = nullptr;
    }
    if (!raster)
      Measure(*f, lf);
    font->face = f;
    return f.get();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

FontFace *FaceOf(DCObject *dc) {
  auto *font = FindGdiObjectAs<FontObject>(dc->s.font, OBJ_FONT);
  if (!font)
    font = FindGdiObjectAs<FontObject>(StockObject(SYSTEM_FONT), OBJ_FONT);
  return Resolve(font);
}

const LOGFONT *LogFontOf(DCObject *dc) {
  auto *font = FindGdiObjectAs<FontObject>(dc->s.font, OBJ_FONT);
  if (!font)
    font = FindGdiObjectAs<FontObject>(StockObject(SYSTEM_FONT), OBJ_FONT);
  return font ? &font->lf : nullptr;
}

std::u32string DecodeUtf8(const char *s, int n) {
  std::u32string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
  int i                  = 0;
  while (i < n) {
    unsigned c  = p[i];
    int len     = c < 0x80         ? 1
                  : (c >> 5) == 6  ? 2
                  : (c >> 4) == 14 ? 3
                  : (c >> 3) == 30 ? 4
                                   : 0;
    uint32_t cp = c;
    bool ok     = len > 0 && i + len <= n;
    if (ok && len > 1) {
      cp = c & (0xFF >> (len + 1));
      for (int k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok &&
          (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
        ok = false;
    }
    if (!ok) {
      out += static_cast<char32_t>(c);
      ++i;
    } else {
      out += static_cast<char32_t>(cp);
      i += len;
    }
  }
  return out;
}

int Length(LPCSTR s, int n) {
  if (!s)
    return 0;
  return n < 0 ? static_cast<int>(strlen(s)) : n;
}

// One line of text and its layout options.
struct Line {
  std::u32string text;
  std::vector<uint8_t> underline; // per character, for mnemonics
};

int TabWidth(const FontFace &f) {
  return std::max(1, 8 * f.aveWidth);
}

int Advance(FontFace &f, char32_t c, int penX, bool expandTabs) {
  if (c == U'\t' && expandTabs) {
    int tw = TabWidth(f);
    return (penX / tw + 1) * tw - penX;
  }
  return GlyphOf(f, c).advance;
}

int LineWidth(FontFace &f, const std::u32string &t, bool expandTabs) {
  int x = 0;
  for (char32_t c : t)
    x += Advance(f, c, x, expandTabs);
  return x;
}

// Draws a line with its cell's top-left at logical (x, y). opaque fills
// the cell with the background colour first; clip (logical) further
// limits the pixels drawn.
int DrawLine(DrawContext &ctx, FontFace &f, const LOGFONT &lf, int x, int y,
             const Line &line, bool opaque, const IRect *clip,
             const int16_t *dx, bool expandTabs) {
  DrawContext c = ctx;
  if (clip)
    c.clip.Intersect(clip->Offset(ctx.ox, ctx.oy));
  int width = 0;
  std::vector<int> pos(line.text.size() + 1, 0);
  for (size_t i = 0; i < line.text.size(); ++i) {
    int adv = dx ? dx[i] : Advance(f, line.text[i], width, expandTabs);
    pos[i]  = width;
    width += adv;
  }
  pos[line.text.size()] = width;
  int sx = x + ctx.ox, sy = y + ctx.oy;
  if (opaque) {
    BrushPainter bg;
    bg.null  = false;
    bg.solid = DeviceColor(ctx.dc, ctx.dc->s.bkColor);
    FillSurfaceRect(c, {sx, sy, sx + width, sy + f.height}, bg, 0xF0);
  }
  uint32_t fg = DeviceColor(ctx.dc, ctx.dc->s.textColor);
  for (size_t i = 0; i < line.text.size(); ++i) {
    char32_t ch = line.text[i];
    if (ch == U'\t' && expandTabs)
      continue;
    const Glyph &g = GlyphOf(f, ch);
    int gx = sx + pos[i] + g.left, gy = sy + f.ascent - g.top;
    for (int yy = 0; yy < g.height; ++yy)
      for (int xx = 0; xx < g.width; ++xx)
        if (g.bits[size_t(yy) * g.width + xx])
          PlotPixel(c, gx + xx, gy + yy, fg, R2_COPYPEN);
    bool under =
        lf.lfUnderline || (i < line.underline.size() && line.underline[i]);
    if (under) {
      int uy = sy + std::min(f.ascent + 1, f.height - 1);
      for (int xx = sx + pos[i]; xx < sx + pos[i + 1]; ++xx)
        PlotPixel(c, xx, uy, fg, R2_COPYPEN);
    }
    if (lf.lfStrikeOut) {
      int stY = sy + f.ascent - std::max(1, f.em / 3);
      for (int xx = sx + pos[i]; xx < sx + pos[i + 1]; ++xx)
        PlotPixel(c, xx, stY, fg, R2_COPYPEN);
    }
  }
  return width;
}

} // namespace

namespace win16::gdi {
void ReleaseFontFace(FontObject *font) {
  if (font)
    font->face.reset();
}
} // namespace win16::gdi

// ------------------------------------------------------------------ calls

BOOL ExtTextOut(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc,
                LPCSTR lpString, UINT cbCount, const int16_t *lpDx) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return FALSE;
    DrawContext ctx;
    if (!BeginDraw(hdc, ctx))
      return TRUE;
    IRect rc;
    if (lprc)
      rc = {lprc->left, lprc->top, lprc->right, lprc->bottom};
    if (lprc && (fuOptions & ETO_OPAQUE)) {
      BrushPainter bg;
      bg.null  = false;
      bg.solid = DeviceColor(dc, dc->s.bkColor);
      FillSurfaceRect(ctx, rc.Offset(ctx.ox, ctx.oy), bg, 0xF0);
    }
    Line line;
    line.text = DecodeUtf8(lpString ? lpString : "", lpString ? cbCount : 0);
    // lpDx gives one advance per byte of the string, as on Windows; with
    // UTF-8 the advance of a character is the one at its first byte.
    std::vector<int16_t> dx;
    if (lpDx && lpString) {
      const unsigned char *p =
          reinterpret_cast<const unsigned char *>(lpString);
      int acc = 0;
      for (UINT i = 0; i < cbCount; ++i) {
        acc += lpDx[i];
        bool last = i + 1 == cbCount || (p[i + 1] & 0xC0) != 0x80;
        if (last) {
          dx.push_back(static_cast<int16_t>(acc));
          acc = 0;
        }
      }
      dx.resize(line.text.size(), 0);
    }
    DrawLine(ctx, *f, *lf, x, y, line, dc->s.bkMode == OPAQUE,
             lprc && (fuOptions & ETO_CLIPPED) ? &rc : nullptr,
             dx.empty() ? nullptr : dx.data(), false);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int cbString) {
  int n = Length(lpString, cbString);
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(n),
                    nullptr);
}

DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int cbString) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  try {
    FontFace *f = FaceOf(dc);
    if (!f)
      return 0;
    std::u32string t =
        DecodeUtf8(lpString ? lpString : "", Length(lpString, cbString));
    int w = LineWidth(*f, t, false);
    return static_cast<DWORD>(MAKELONG(std::min(w, 0x7FFF), f->height));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !tm)
    return FALSE;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return FALSE;
    *tm           = TEXTMETRIC{};
    tm->tmHeight  = static_cast<int16_t>(f->height);
    tm->tmAscent  = static_cast<int16_t>(f->ascent);
    tm->tmDescent = static_cast<int16_t>(f->descent);
    tm->tmInternalLeading =
        static_cast<int16_t>(std::max(0, f->height - f->em));
    tm->tmExternalLeading = static_cast<int16_t>(f->externalLeading);
    tm->tmAveCharWidth    = static_cast<int16_t>(f->aveWidth);
    tm->tmMaxCharWidth    = static_cast<int16_t>(f->maxWidth);
    tm->tmWeight          = static_cast<int16_t>(f->weight      ? f->weight
                                                 : lf->lfWeight ? lf->lfWeight
                                                                : FW_NORMAL);
    tm->tmItalic          = lf->lfItalic ? 1 : 0;
    tm->tmUnderlined      = lf->lfUnderline ? 1 : 0;
    tm->tmStruckOut       = lf->lfStrikeOut ? 1 : 0;
    tm->tmFirstChar       = static_cast<BYTE>(f->firstChar);
    tm->tmLastChar        = static_cast<BYTE>(f->lastChar);
    tm->tmDefaultChar     = static_cast<BYTE>(f->defaultChar);
    tm->tmBreakChar       = static_cast<BYTE>(f->breakChar);
    // As on Windows, the low bit set means a variable-pitch font; 2 and 4
    // say vector and TrueType, which a raster face is not.
    tm->tmPitchAndFamily   = static_cast<BYTE>(f->family | (f->mono ? 0 : 1) |
                                             (f->raster ? 0 : 0x06));
    tm->tmCharSet          = lf->lfCharSet;
    tm->tmOverhang         = f->embolden ? 1 : 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

int GetTextFace(HDC hdc, int nCount, LPSTR lpFaceName) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  const LOGFONT *lf = LogFontOf(dc);
  if (!lf)
    return 0;
  // The name the font was asked for; an empty name is the system face.
  const char *name = lf->lfFaceName[0] ? lf->lfFaceName : "System";
  int len          = static_cast<int>(strnlen(name, LF_FACESIZE - 1));
  if (!lpFaceName || nCount <= 0)
    return len + 1;
  int n = std::min(len, nCount - 1);
  memcpy(lpFaceName, name, static_cast<size_t>(n));
  lpFaceName[n] = '\0';
  return n;
}

namespace {

// Splits the text into lines, resolving mnemonic prefixes.
std::vector<Line> SplitLines(const std::u32string &in, UINT fmt) {
  std::vector<Line> lines(1);
  bool prefix = !(fmt & DT_NOPREFIX);
  bool single = fmt & DT_SINGLELINE;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c == U'\r')
      continue;
    if (c == U'\n') {
      if (!single)
        lines.emplace_back();
      continue;
    }
    bool under = false;
    if (prefix && c == U'&') {
      if (i + 1 >= in.size())
        break; // a lone '&' at the end is dropped
      c     = in[++i];
      under = c != U'&';
      if (c == U'\n' || c == U'\r') {
        --i;
        continue;
      }
    }
    lines.back().text += c;
    lines.back().underline.push_back(under);
  }
  return lines;
}

// Greedy word wrap: breaks at spaces, and inside a word only when the
// word alone is wider than the line.
std::vector<Line> Wrap(FontFace &f, const Line &line, int maxWidth,
                       bool expandTabs) {
  std::vector<Line> out;
  const std::u32string &t = line.text;
  size_t start            = 0;
  while (true) {
    Line cur;
    if (start >= t.size()) {
      if (out.empty())
        out.push_back(cur);
      break;
    }
    size_t lastBreak = std::string::npos; // index of a space
    int x            = 0;
    size_t i         = start;
    for (; i < t.size(); ++i) {
      int adv = Advance(f, t[i], x, expandTabs);
      if (t[i] == U' ')
        lastBreak = i;
      if (x + adv > maxWidth && t[i] != U' ' && i > start)
        break;
      x += adv;
    }
    size_t end, next;
    if (i >= t.size()) {
      end = next = t.size();
    } else if (lastBreak != std::string::npos && lastBreak > start) {
      end  = lastBreak;
      next = lastBreak + 1;
    } else {
      end = next = i; // a word wider than the line: break inside it
    }
    cur.text.assign(t, start, end - start);
    cur.underline.assign(line.underline.begin() + start,
                         line.underline.begin() + end);
    // Spaces at the end of a broken line are not drawn.
    while (!cur.text.empty() && cur.text.back() == U' ' && end < t.size()) {
      cur.text.pop_back();
      cur.underline.pop_back();
    }
    out.push_back(std::move(cur));
    while (next < t.size() && t[next] == U' ' && next > start)
      ++next;
    start = next;
    if (start >= t.size())
      break;
  }
  return out;
}

} // namespace

int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lpRect,
             UINT uFormat) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !lpRect)
    return 0;
  try {
    FontFace *f       = FaceOf(dc);
    const LOGFONT *lf = LogFontOf(dc);
    if (!f || !lf)
      return 0;
    bool tabs = uFormat & DT_EXPANDTABS;
    std::u32string text =
        DecodeUtf8(lpString ? lpString : "", Length(lpString, nCount));
    std::vector<Line> lines = SplitLines(text, uFormat);
    int boxW                = lpRect->right - lpRect->left;
    if ((uFormat & DT_WORDBREAK) && !(uFormat & DT_SINGLELINE)) {
      std::vector<Line> wrapped;
      for (const Line &l : lines)
        for (Line &w : Wrap(*f, l, std::max(boxW, 1), tabs))
          wrapped.push_back(std::move(w));
      lines.swap(wrapped);
    }
    int lineH =
        f->height + ((uFormat & DT_EXTERNALLEADING) ? f->externalLeading : 0);
    int total = lineH * static_cast<int>(lines.size());
    int y     = lpRect->top;
    if (uFormat & DT_SINGLELINE) {
      if (uFormat & DT_VCENTER)
        y = lpRect->top + (lpRect->bottom - lpRect->top - lineH) / 2;
      else if (uFormat & DT_BOTTOM)
        y = lpRect->bottom - lineH;
    }
    std::vector<int> widths;
    int maxW = 0;
    for (const Line &l : lines) {
      widths.push_back(LineWidth(*f, l.text, tabs));
      maxW = std::max(maxW, widths.back());
    }
    if (uFormat & DT_CALCRECT) {
      // The rectangle keeps its upper-left corner and takes the text's size.
      lpRect->right  = static_cast<int16_t>(lpRect->left + maxW);
      lpRect->bottom = static_cast<int16_t>(lpRect->top + total);
      return total;
    }
    DrawContext ctx;
    if (!BeginDraw(hdc, ctx))
      return total;
    IRect clip{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom};
    for (size_t i = 0; i < lines.size(); ++i) {
      int x = lpRect->left;
      if (uFormat & DT_CENTER)
        x = lpRect->left + (boxW - widths[i]) / 2;
      else if (uFormat & DT_RIGHT)
        x = lpRect->right - widths[i];
      DrawLine(ctx, *f, *lf, x, y + static_cast<int>(i) * lineH, lines[i],
               dc->s.bkMode == OPAQUE, (uFormat & DT_NOCLIP) ? nullptr : &clip,
               nullptr, tabs);
    }
    if (uFormat & (DT_VCENTER | DT_BOTTOM) && (uFormat & DT_SINGLELINE))
      return y - lpRect->top + total;
    return total;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL GrayString(HDC hdc, HBRUSH, void *lpfnOutput, LPARAM lpData, int nCount,
                int x, int y, int cx, int cy) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  // The gray text colour of the standard colour scheme.
  COLORREF oldText = SetTextColor(hdc, RGB(128, 128, 128));
  int oldMode      = SetBkMode(hdc, TRANSPARENT);
  BOOL ok          = TRUE;
  if (lpfnOutput) {
    using OutputProc = BOOL (*)(HDC, LPARAM, int);
    ok = reinterpret_cast<OutputProc>(lpfnOutput)(hdc, lpData, nCount);
  } else {
    LPCSTR s = reinterpret_cast<LPCSTR>(lpData);
    int n    = nCount == 0 ? Length(s, -1) : Length(s, nCount);
    if (cx > 0 && cy > 0) {
      RECT rc{static_cast<int16_t>(x), static_cast<int16_t>(y),
              static_cast<int16_t>(x + cx), static_cast<int16_t>(y + cy)};
      ok = ExtTextOut(hdc, x, y, ETO_CLIPPED, &rc, s, static_cast<UINT>(n),
                      nullptr);
    } else {
      ok = TextOut(hdc, x, y, s, n);
    }
  }
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldText);
  return ok;
}
