// fontmap.h - private to the GDI's text code: the font mapper's face for
// a FontObject, with its metrics and its glyphs (fontmap.cpp), which the
// text calls (text.cpp) measure and draw with.
#pragma once

#include "gdi/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace win16::gdi {

struct Glyph {
  int width = 0, height = 0; // bitmap
  int left = 0, top = 0;     // bitmap offset from the pen, top above baseline
  int advance = 0;
  std::vector<uint8_t> bits; // 1 per set pixel, width * height
};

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
  ~FontFace();
};

// The face a DC's font maps to (the system font when it has none), made
// on first use and kept with the font; nullptr when none can be made.
FontFace *FaceOf(DCObject *dc);
// The LOGFONT of a DC's font, the system font's when it has none.
const LOGFONT *LogFontOf(DCObject *dc);
// A character's glyph in f, rendered once: f's own, a fallback face's,
// or the missing glyph.
const Glyph &GlyphOf(FontFace &f, uint32_t cp);

} // namespace win16::gdi
