// gdi.h - private to the software GDI: the device-context object, its
// state, and the helpers shared by the drawing, DIB, palette and text code.
#pragma once

#include "gdiobj/gdiobj.h"
#include "gdi/region.h"
#include "gdi/surface.h"
#include "win16.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win16::gdi {

// Everything SaveDC keeps and RestoreDC puts back.
struct DCState {
  HPEN pen           = 0;
  HBRUSH brush       = 0;
  HFONT font         = 0;
  HPALETTE palette   = 0;
  HBITMAP bitmap     = 0; // memory DCs only
  COLORREF bkColor   = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode         = OPAQUE;
  int rop2           = R2_COPYPEN;
  int stretchMode    = BLACKONWHITE;
  int brushOrgX = 0, brushOrgY = 0; // screen pixels
  int curX = 0, curY = 0;           // logical
  // IntersectClipRect / ExcludeClipRect, in logical coordinates; empty
  // optional: no clipping of the DC's own.
  std::optional<Region> userClip;
};

class DCObject : public GdiObject {
public:
  DCObject() : GdiObject(OBJ_DC) {}
  ~DCObject() override;

  DCTarget target;
  bool memory = false;
  Surface memSurface; // a memory DC's target points here
  DCState s;
  std::vector<DCState> saved;
  // The last palette realised through this DC, for foreground checks.
  bool backgroundPalette = false;
};

DCObject *FindDC(HDC hdc);

// Stores a point of DC state and returns the old one as MAKELONG(x, y),
// the form MoveTo and SetBrushOrg give back.
inline DWORD ExchangePoint(int &x, int &y, int newX, int newY) {
  DWORD old = static_cast<DWORD>(MAKELONG(x, y));
  x         = newX;
  y         = newY;
  return old;
}

// Where and how a DC draws right now: the surface, the offset from logical
// to surface coordinates, the offset from surface to screen coordinates
// and the clip in surface coordinates (never outside the surface).
struct DrawContext {
  DCObject *dc  = nullptr;
  Surface *surf = nullptr;
  int ox = 0, oy = 0;             // surface = logical + o
  int screenDX = 0, screenDY = 0; // screen = surface + screenD
  Region clip;
  bool Valid() const { return surf && surf->pixels && !clip.Empty(); }
  uint32_t &At(int sx, int sy) const {
    return surf->pixels[size_t(sy) * size_t(surf->pitch) + size_t(sx)];
  }
};
// False when the DC is unknown or draws nowhere.
bool BeginDraw(HDC hdc, DrawContext &out);

// A COLORREF as the device shows it (0x00RRGGBB): palette indices
// resolved through the DC's palette, nearest system colour on the
// palette device.
uint32_t DeviceColor(DCObject *dc, COLORREF c);
// An 0x00RRGGBB colour as the device shows it.
uint32_t DeviceRGB(uint32_t rgb);
inline uint32_t RGBFromColorRef(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}
inline COLORREF ColorRefFromRGB(uint32_t p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Ternary raster operation on 24-bit pixels (the rop code's middle byte).
uint32_t Rop3(uint8_t rop, uint32_t pat, uint32_t src, uint32_t dst);
// Binary raster operation of a pen colour onto a pixel.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);

// A brush ready to paint: solid colour or pattern, aligned to the DC's
// brush origin. Null brushes paint nothing.
struct BrushPainter {
  bool null              = true;
  uint32_t solid         = 0;
  const BrushObject *pat = nullptr;
  std::vector<uint32_t> patColors; // pattern mapped to device colours
  int orgX = 0, orgY = 0;          // screen
  int screenDX = 0, screenDY = 0;
  uint32_t At(int sx, int sy) const {
    if (!pat)
      return solid;
    int w = pat->patternWidth, h = pat->patternHeight;
    int px = ((sx + screenDX - orgX) % w + w) % w;
    int py = ((sy + screenDY - orgY) % h + h) % h;
    return patColors[size_t(py) * size_t(w) + size_t(px)];
  }
};
BrushPainter MakeBrushPainter(const DrawContext &ctx, HBRUSH hbr);

// Fills a rectangle (surface coordinates, clipped by ctx) with rop3.
void FillSurfaceRect(const DrawContext &ctx, const IRect &r,
                     const BrushPainter &brush, uint8_t rop);
// Plots one pixel (surface coordinates) through the clip with rop2.
void PlotPixel(const DrawContext &ctx, int sx, int sy, uint32_t color,
               int rop2);

// Palette device internals (palette/device.cpp).
bool PaletteDeviceActive();
// Called when DCs are destroyed; drops cached data that names them.
void ForgetPaletteDC(HDC hdc);

// The font mapper (fontmap.cpp): frees a font's renderer data.
void ReleaseFontFace(FontObject *font);
// Whether the System font (the captions', menus' and boxes') can be drawn;
// false with a one-line reason when no face of it could be opened.
bool SystemFontUsable(std::string *why);

// Raster fonts (rasterfonts.cpp). The .fon file that holds the raster
// faces of a Windows face name ("MS Sans Serif", "Helv", "System"), or an
// empty string when the name has none or the file is not installed.
// Where the program's own fonts are: the raster faces' folder, and on
// Windows the Liberation faces' too (the fonts folder beside the exe).
std::string ProgramFontFolder();
std::string RasterFontFile(const char *faceName);
// The Windows ANSI (code page 1252) code of a character, or -1 when the
// code page has none. Characters up to U+00FF keep their value: a byte
// that is not UTF-8 arrives as the Latin-1 character of its value.
int AnsiCode(uint32_t cp);

} // namespace win16::gdi
