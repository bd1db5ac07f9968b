// gdiobj.h - the GDI object table shared by every part of the stand-in.
//
// One table of 16-bit handles holds pens, brushes, fonts, bitmaps,
// palettes, icons and cursors, and device contexts. The data classes
// live here so that the KERNEL-level part (palette objects, stock objects,
// DeleteObject), the drawing code and the resource loader agree on them.
// Pixels are 0x00RRGGBB, rows top-down.
#pragma once

#include "win16.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win16 {

struct GdiObject {
  explicit GdiObject(int t) : type(t) {}
  virtual ~GdiObject() = default;
  int type;                // OBJ_PEN, OBJ_BRUSH, ... OBJ_ICON, OBJ_DC
  bool stock      = false; // never deleted
  int selectCount = 0;     // how many DCs hold it selected (kept by GDI)
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  int style      = PS_SOLID;
  int width      = 1;
  COLORREF color = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  int style      = BS_SOLID; // BS_SOLID, BS_NULL or BS_PATTERN
  COLORREF color = 0;
  // BS_PATTERN: the brush's own copy of the bitmap's pixels.
  int patternWidth = 0, patternHeight = 0;
  std::vector<uint32_t> pattern;
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};
// DEFAULT_PALETTE's entries: the 20 static colours of the system palette
// (palette/objects.cpp).
std::unique_ptr<PaletteObject> MakeDefaultPalette();

struct FontObject : GdiObject {
  FontObject() : GdiObject(OBJ_FONT) {}
  LOGFONT lf{};
  // Owned by the text renderer, made on first use.
  std::shared_ptr<void> face;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  int width = 0, height = 0;
  int bitsPixel = 32; // what GetObject reports: 1 for monochrome bitmaps
  std::vector<uint32_t> pixels; // width * height
};

struct IconObject : GdiObject {
  IconObject() : GdiObject(OBJ_ICON) {}
  bool isCursor = false;
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;     // width * height
  std::vector<uint8_t> transparent; // 1 where the screen shows through
  std::string name;                 // stock cursors: "arrow", "wait", ...
};

// Puts an object into the table; 0 when the table is full.
HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> obj);
// The object behind a handle, or nullptr.
GdiObject *FindGdiObject(HGDIOBJ h);
template <class T> T *FindGdiObjectAs(HGDIOBJ h, int type) {
  GdiObject *o = FindGdiObject(h);
  return o && o->type == type ? static_cast<T *>(o) : nullptr;
}
// Takes a non-stock object out of the table and frees it.
bool RemoveGdiObject(HGDIOBJ h);
// The handle of a stock object (GetStockObject's index).
HGDIOBJ StockObject(int index);

} // namespace win16
