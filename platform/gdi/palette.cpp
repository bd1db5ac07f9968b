// device.cpp - logical palettes in DCs and, on the 256-colour device, the
// one system palette that every window shares: 20 static colours and 236
// entries that realisations fill, and the mapping of every drawn colour
// to its nearest system entry. The palette objects are objects.cpp's.
#include "gdi/gdi.h"
#include "hooks.h"

#include <array>
#include <new>
#include <unordered_map>

using namespace win16;
using namespace win16::gdi;

namespace {

enum : uint8_t { kFree = 0, kStatic = 1, kUsed = 2 };

struct SystemPalette {
  bool active = false;
  std::array<uint32_t, 256> rgb{};
  std::array<uint8_t, 256> state{};
  std::array<HPALETTE, 256> owner{};
  // Nearest-entry answers, valid until the system palette changes.
  std::unordered_map<uint32_t, uint32_t> nearest;
};

SystemPalette &Sys() {
  static SystemPalette p;
  return p;
}

uint32_t EntryRGB(const PALETTEENTRY &e) {
  return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

void ResetSystemPalette() {
  SystemPalette &p = Sys();
  p.rgb.fill(0);
  p.state.fill(kFree);
  p.owner.fill(0);
  p.nearest.clear();
  auto *def =
      FindGdiObjectAs<PaletteObject>(StockObject(DEFAULT_PALETTE), OBJ_PAL);
  if (!def || def->entries.size() < 20)
    return;
  for (int i = 0; i < 10; ++i) {
    p.rgb[i]         = EntryRGB(def->entries[i]);
    p.state[i]       = kStatic;
    p.rgb[246 + i]   = EntryRGB(def->entries[10 + i]);
    p.state[246 + i] = kStatic;
  }
}

int Distance(uint32_t a, uint32_t b) {
  int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  int db = int(a & 0xFF) - int(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

int FindExact(uint32_t rgb) {
  const SystemPalette &p = Sys();
  for (int i = 0; i < 256; ++i)
    if (p.state[i] != kFree && p.rgb[i] == rgb)
      return i;
  return -1;
}

int FindFree() {
  const SystemPalette &p = Sys();
  for (int i = 10; i < 246; ++i)
    if (p.state[i] == kFree)
      return i;
  return -1;
}

void Write(int i, uint32_t rgb, HPALETTE owner) {
  SystemPalette &p = Sys();
  p.rgb[i]         = rgb;
  p.state[i]       = kUsed;
  p.owner[i]       = owner;
}

// A foreground palette takes what it needs: exact matches stay, then free
// entries, then entries that other palettes had taken.
int RealizeForeground(HPALETTE hpal, const PaletteObject &pal) {
  SystemPalette &p = Sys();
  std::array<bool, 256> keep{};
  std::vector<bool> matched(pal.entries.size(), false);
  for (size_t k = 0; k < pal.entries.size(); ++k) {
    int i = FindExact(EntryRGB(pal.entries[k]));
    if (i >= 0) {
      keep[i]    = true;
      matched[k] = true;
      if (p.state[i] == kUsed)
        p.owner[i] = hpal;
    }
  }
  int changed = 0;
  int reclaim = 10; // next candidate among the non-static entries
  for (size_t k = 0; k < pal.entries.size(); ++k) {
    if (matched[k])
      continue;
    uint32_t rgb = EntryRGB(pal.entries[k]);
    int i        = FindExact(rgb); // written earlier in this pass
    if (i >= 0 && keep[i])
      continue;
    i = FindFree();
    if (i < 0) {
      while (reclaim < 246 && keep[reclaim])
        ++reclaim;
      if (reclaim >= 246)
        continue; // more colours than entries: nearest
      i = reclaim;
    }
    Write(i, rgb, hpal);
    keep[i] = true;
    ++changed;
  }
  return changed;
}

// A background palette only takes entries nobody uses.
int RealizeBackground(HPALETTE hpal, const PaletteObject &pal) {
  int changed = 0;
  for (const PALETTEENTRY &e : pal.entries) {
    uint32_t rgb = EntryRGB(e);
    if (FindExact(rgb) >= 0)
      continue;
    int i = FindFree();
    if (i < 0)
      continue;
    Write(i, rgb, hpal);
    ++changed;
  }
  return changed;
}

} // namespace

namespace win16 {

void SetPaletteDevice(bool palette256) {
  Sys().active = palette256;
  ResetSystemPalette();
}

bool IsPaletteDevice() {
  return Sys().active;
}

} // namespace win16

namespace win16::gdi {

bool PaletteDeviceActive() {
  return Sys().active;
}

void ForgetPaletteDC(HDC) {}

uint32_t DeviceRGB(uint32_t rgb) {
  SystemPalette &p = Sys();
  if (!p.active)
    return rgb;
  auto it = p.nearest.find(rgb);
  if (it != p.nearest.end())
    return it->second;
  int best = -1, bestD = 0;
  for (int i = 0; i < 256; ++i) {
    if (p.state[i] == kFree)
      continue;
    int d = Distance(rgb, p.rgb[i]);
    if (best < 0 || d < bestD) {
      best  = i;
      bestD = d;
      if (d == 0)
        break;
    }
  }
  uint32_t out = best < 0 ? rgb : p.rgb[best];
  try {
    if (p.nearest.size() > 65536)
      p.nearest.clear();
    p.nearest.emplace(rgb, out);
  } catch (const std::bad_alloc &) {
  }
  return out;
}

uint32_t DeviceColor(DCObject *dc, COLORREF c) {
  // PALETTEINDEX(i): entry i of the DC's logical palette.
  if ((c & 0xFF000000u) == 0x01000000u && dc) {
    auto *pal = FindGdiObjectAs<PaletteObject>(dc->s.palette, OBJ_PAL);
    size_t i  = c & 0xFFFFu;
    if (pal && i < pal->entries.size())
      return DeviceRGB(EntryRGB(pal->entries[i]));
    return DeviceRGB(0);
  }
  return DeviceRGB(RGBFromColorRef(c & 0x00FFFFFFu));
}

} // namespace win16::gdi

HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground) {
  DCObject *dc = FindDC(hdc);
  GdiObject *o = FindGdiObject(hpal);
  if (!dc || !o || o->type != OBJ_PAL)
    return 0;
  HPALETTE old  = dc->s.palette;
  dc->s.palette = hpal;
  o->selectCount++;
  if (GdiObject *prev = FindGdiObject(old))
    prev->selectCount--;
  dc->backgroundPalette = bForceBackground != FALSE;
  return old;
}

UINT RealizePalette(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !Sys().active)
    return 0;
  auto *pal = FindGdiObjectAs<PaletteObject>(dc->s.palette, OBJ_PAL);
  if (!pal)
    return 0;
  bool foreground = !dc->backgroundPalette;
  // A DC of no window (memory DCs) realises as the foreground does.
  if (foreground && dc->target.hwnd && hooks::isForegroundWindow)
    foreground = hooks::isForegroundWindow(dc->target.hwnd);
  int changed = foreground ? RealizeForeground(dc->s.palette, *pal)
                           : RealizeBackground(dc->s.palette, *pal);
  if (changed > 0) {
    Sys().nearest.clear();
    if (hooks::systemPaletteChanged)
      hooks::systemPaletteChanged(dc->target.hwnd);
  }
  return static_cast<UINT>(changed);
}
