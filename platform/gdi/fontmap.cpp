// fontmap.cpp - the font mapper: a FontObject's LOGFONT resolved to a
// face, its metrics, and glyphs rendered by FreeType in monochrome.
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
// out at lfWidth.
#include "gdi/fontmap.h"
#include "hooks.h"

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#ifdef _WIN32
#include "winsys.h"
#endif

using namespace win16;
using namespace win16::gdi;

namespace {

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

#ifdef _WIN32
// Text for fontconfig's XML: a folder may hold '&' or '<' in its name
// ("Tom & Jerry"), which would break the configuration and lose the faces.
std::string XmlText(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// The folder the cache lives in under the user's local folder: the
// program's own name ("vestrola.exe" -> "Vestrola").
std::string CacheFolderName() {
  char path[WIN16_MAX_PATH];
  int n = GetModuleFileName(0, path, sizeof path);
  std::string p(path, n > 0 ? size_t(n) : 0);
  p          = p.substr(p.find_last_of("\\/") + 1);
  size_t dot = p.rfind('.');
  if (dot != std::string::npos && dot > 0)
    p.erase(dot);
  if (p.empty())
    return "win16";
  p[0] = char(toupper((unsigned char)p[0]));
  return p;
}

// Windows has no fontconfig setup of its own: it is configured here, in
// memory, with the program's fonts folder and a cache in the user's local
// folder (fontconfig's own word for that folder fails under Wine).
bool StartFontconfig() {
  std::string cache =
      winsys::UserFolder("LOCALAPPDATA", CacheFolderName().c_str());
  std::string xml = "<?xml version=\"1.0\"?><fontconfig><dir>" +
                    XmlText(ProgramFontFolder()) + "</dir>";
  if (!cache.empty())
    xml += "<cachedir>" + XmlText(cache) + "\\fontconfig</cachedir>";
  for (const char *alias :
       {"Arial", "Helvetica", "MS Sans Serif", "sans-serif"})
    xml += std::string("<alias><family>") + alias +
           "</family><prefer><family>Liberation Sans</family></prefer></alias>";
  xml += "</fontconfig>";
  FcConfig *config = FcConfigCreate();
  if (!config)
    return false;
  if (!FcConfigParseAndLoadFromMemory(
          config, reinterpret_cast<const FcChar8 *>(xml.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
    FcConfigDestroy(config);
    return false;
  }
  FcConfigDestroy(config); // the current configuration holds its own reference
  return true;
}
#endif

bool FontconfigUp() {
  if (!g_fontconfigUp) {
    static bool failed = false;
    if (failed || g_released)
      return false;
    if (hooks::bringFaces)
      hooks::bringFaces();
#ifdef _WIN32
    g_fontconfigUp = StartFontconfig();
#else
    g_fontconfigUp = FcInit() == FcTrue;
#endif
    failed = !g_fontconfigUp;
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

} // namespace

namespace win16::gdi {

FontFace::~FontFace() {
  if (g_released)
    return;
  if (face)
    FT_Done_Face(face);
  for (auto &fb : fallbacks)
    if (fb.second)
      FT_Done_Face(fb.second);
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

void ReleaseFontFace(FontObject *font) {
  if (font)
    font->face.reset();
}

bool SystemFontUsable(std::string *why) {
  // With no file descriptor left no font opens: that is said at once, and
  // fontconfig is not asked (it would add complaints of its own).
#ifdef _WIN32
  int fd = open("NUL", O_RDONLY);
#else
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
  bool noFds = fd < 0 && (errno == EMFILE || errno == ENFILE);
  if (fd >= 0)
    close(fd);
  if (!noFds) {
    auto *font =
        FindGdiObjectAs<FontObject>(StockObject(SYSTEM_FONT), OBJ_FONT);
    FontFace *f = Resolve(font);
    if (f && f->face)
      return true;
  }
  if (why)
    *why =
        std::string("cannot open the System font (fonts-wine) nor Liberation "
                    "Sans (fonts-liberation)") +
        (noFds ? ": too many open files" : "");
  return false;
}
} // namespace win16::gdi
