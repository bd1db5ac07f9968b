// fontref.h - reference renderings of the raster faces straight from
// FreeType, to hold the window system's text against: what a line of
// Windows ANSI text looks like in one face of a .fon file, plain or
// emboldened as GDI does it (each glyph twice, one pixel apart, with one
// pixel more of advance).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace fontref {

// The raster faces of the fonts-wine package.
inline const char *kSansSerif = "/usr/share/wine/fonts/sserife.fon";
inline const char *kSystem    = "/usr/share/wine/fonts/vgasys.fon";

struct Ink {
  int width = 0, height = 0; // the text's cell: advances x face height
  std::vector<uint8_t> on;   // width * height
  bool ok = false;           // the face could be read
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           on[size_t(y) * size_t(width) + size_t(x)];
  }
  int Count() const {
    int n = 0;
    for (uint8_t v : on)
      n += v;
    return n;
  }
};

// `text` holds ANSI codes, one byte per character.
inline Ink Render(const char *file, int faceIndex, const std::string &text,
                  bool embolden) {
  Ink ink;
  FT_Library lib = nullptr;
  FT_Face face   = nullptr;
  if (FT_Init_FreeType(&lib) != 0)
    return ink;
  if (FT_New_Face(lib, file, faceIndex, &face) == 0 && face->num_charmaps > 0 &&
      face->num_fixed_sizes > 0) {
    FT_Set_Charmap(face, face->charmaps[0]);
    FT_Select_Size(face, 0);
    ink.height    = face->available_sizes[0].height;
    int extra     = embolden ? 1 : 0;
    auto advances = std::vector<int>();
    for (unsigned char c : text) {
      FT_Load_Char(face, c, FT_LOAD_DEFAULT);
      advances.push_back(int(face->glyph->advance.x >> 6) + extra);
      ink.width += advances.back();
    }
    ink.on.assign(size_t(ink.width) * size_t(ink.height), 0);
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      FT_Load_Char(face, static_cast<unsigned char>(text[i]),
                   FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      const FT_Bitmap &bm = face->glyph->bitmap;
      int top =
          int(face->size->metrics.ascender >> 6) - face->glyph->bitmap_top;
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
          if (!((bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1))
            continue;
          for (int copy = 0; copy <= extra; ++copy) {
            int px = pen + face->glyph->bitmap_left + int(x) + copy;
            int py = top + int(y);
            if (px < ink.width && py >= 0 && py < ink.height)
              ink.on[size_t(py) * size_t(ink.width) + size_t(px)] = 1;
          }
        }
      pen += advances[i];
    }
    ink.ok = ink.width > 0;
  }
  if (face)
    FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ink;
}

} // namespace fontref
