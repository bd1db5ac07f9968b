// objects.cpp - logical palettes as GDI objects: CreatePalette, the
// queries on them, and the default palette of the 20 static colours. Part
// of win16_base, since the engine makes palettes without a window system;
// selecting and realising them is device.cpp's.
#include "kernel/kstate.h"
#include "gdiobj/gdiobj.h"

#include <algorithm>
#include <new>

using namespace win16;

namespace {

constexpr int kMaxPaletteEntries = 1024;

// The 20 static colours of the system palette: ten at the bottom, ten at
// the top.
const BYTE kDefaultPalette[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

} // namespace

namespace win16 {

std::unique_ptr<PaletteObject> MakeDefaultPalette() {
  auto p = std::make_unique<PaletteObject>();
  for (const auto &c : kDefaultPalette)
    p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  return p;
}

} // namespace win16

HPALETTE CreatePalette(const LOGPALETTE *lplgpl) {
  kernel::Trace("CreatePalette");
  if (!lplgpl || lplgpl->palVersion != 0x300 || lplgpl->palNumEntries == 0 ||
      lplgpl->palNumEntries > kMaxPaletteEntries)
    return 0;
  try {
    auto p = std::make_unique<PaletteObject>();
    p->entries.assign(lplgpl->palPalEntry,
                      lplgpl->palPalEntry + lplgpl->palNumEntries);
    return AddGdiObject(std::move(p));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT nEntries,
                       PALETTEENTRY *lppe) {
  auto *p = FindGdiObjectAs<PaletteObject>(hpal, OBJ_PAL);
  if (!p)
    return 0;
  size_t count = p->entries.size();
  if (!lppe)
    return static_cast<UINT>(count); // how many there are
  if (iStart >= count)
    return 0;
  size_t n = std::min<size_t>(nEntries, count - iStart);
  std::copy_n(p->entries.begin() + iStart, n, lppe);
  return static_cast<UINT>(n);
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor) {
  auto *p = FindGdiObjectAs<PaletteObject>(hpal, OBJ_PAL);
  if (!p || p->entries.empty())
    return PALETTE_INDEX_INVALID;
  int r = GetRValue(crColor), g = GetGValue(crColor), b = GetBValue(crColor);
  UINT best     = 0;
  long bestDist = -1;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY &e = p->entries[i];
    long dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best     = static_cast<UINT>(i);
    }
  }
  return best;
}
