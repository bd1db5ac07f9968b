// dc.cpp - device contexts: window DCs made for USER over a target, memory
// DCs over bitmaps, object selection, saved states, attributes, clipping
// and device capabilities.
#include "gdi/gdi.h"
#include "hooks.h"

#include <algorithm>
#include <new>

using namespace win16;
using namespace win16::gdi;

namespace {

// Every live DC, for DeleteObject of a selected object.
std::vector<HDC> &LiveDCs() {
  static std::vector<HDC> v;
  return v;
}

// A memory DC starts with a 1 x 1 monochrome bitmap of its own kind, as on
// Windows, so that SelectObject always has something to give back.
HBITMAP DefaultBitmap() {
  static HBITMAP h = 0;
  // The handle is looked up again on each call, so the bitmap is made anew if it has left the
  // object table. After a failed allocation h stays 0 and the next call tries again.
  if (h == 0 || !FindGdiObject(h)) {
    try {
      auto b       = std::make_unique<BitmapObject>();
      b->width     = 1;
      b->height    = 1;
      b->bitsPixel = 1;
      b->pixels.assign(1, 0x00FFFFFFu);
      b->stock = true;
      h        = AddGdiObject(std::move(b));
    } catch (const std::bad_alloc &) {
      h = 0;
    }
  }
  return h;
}

// Gives the address of the slot rather than its value, so that SelectObject and DeselectEverywhere
// can both read the old handle and replace it. Null means that objects of this type are not held
// in a DC's state.
HGDIOBJ *SlotFor(DCState &s, int type) {
  switch (type) {
  case OBJ_PEN:
    return &s.pen;
  case OBJ_BRUSH:
    return &s.brush;
  case OBJ_FONT:
    return &s.font;
  case OBJ_PAL:
    return &s.palette;
  case OBJ_BITMAP:
    return &s.bitmap;
  default:
    return nullptr;
  }
}

// These match the objects NewDC starts with, so a DC that loses a deleted object falls back to its
// initial one.
HGDIOBJ StockDefault(int type) {
  switch (type) {
  case OBJ_PEN:
    return StockObject(BLACK_PEN);
  case OBJ_BRUSH:
    return StockObject(WHITE_BRUSH);
  case OBJ_FONT:
    return StockObject(SYSTEM_FONT);
  case OBJ_PAL:
    return StockObject(DEFAULT_PALETTE);
  case OBJ_BITMAP:
    return DefaultBitmap();
  default:
    return 0;
  }
}

// A handle that names no object is skipped, so a state whose bitmap slot is empty can be counted
// like any other.
void AddRef(HGDIOBJ h, int delta) {
  if (GdiObject *o = FindGdiObject(h))
    o->selectCount += delta;
}

// Each DCState, current or saved, holds one count on each of its five objects. Whoever copies a
// state must add 1 here, and whoever drops one must subtract 1.
void AddRefState(const DCState &s, int delta) {
  AddRef(s.pen, delta);
  AddRef(s.brush, delta);
  AddRef(s.font, delta);
  AddRef(s.palette, delta);
  AddRef(s.bitmap, delta);
}

// Points a memory DC's surface at its bitmap's pixels.
void BindBitmap(DCObject *dc) {
  // Must run after each change of s.bitmap, since memSurface keeps a raw pointer into the bitmap's
  // pixel vector. The surface is cleared first, so a missing or empty bitmap leaves null pixels
  // and a 0 x 0 clip, and BeginDraw then returns false.
  auto *bm       = FindGdiObjectAs<BitmapObject>(dc->s.bitmap, OBJ_BITMAP);
  dc->memSurface = Surface{};
  if (bm && !bm->pixels.empty()) {
    dc->memSurface.pixels = bm->pixels.data();
    dc->memSurface.width  = bm->width;
    dc->memSurface.height = bm->height;
    // The pitch counts pixels, not bytes: rows follow each other without padding, one array
    // element per pixel whatever bitsPixel says.
    dc->memSurface.pitch  = bm->width;
  }
  dc->target.surface = &dc->memSurface;
  dc->target.clip =
      Region(IRect{0, 0, dc->memSurface.width, dc->memSurface.height});
}

// The object must still be in the table when this runs, because its type picks the slot and its
// count is lowered here. Saved states are searched too; otherwise a later RestoreDC would bring
// the dead handle back.
void DeselectEverywhere(HGDIOBJ obj) {
  GdiObject *o = FindGdiObject(obj);
  if (!o)
    return;
  HGDIOBJ stock = StockDefault(o->type);
  for (HDC h : LiveDCs()) {
    DCObject *dc = FindDC(h);
    if (!dc)
      continue;
    auto fix = [&](DCState &s) {
      HGDIOBJ *slot = SlotFor(s, o->type);
      if (slot && *slot == obj) {
        *slot = stock;
        AddRef(obj, -1);
        AddRef(stock, 1);
      }
    };
    fix(dc->s);
    for (DCState &s : dc->saved)
      fix(s);
    // Leaves no memory surface pointing at the pixels of the bitmap that was just taken out.
    if (dc->memory && o->type == OBJ_BITMAP)
      BindBitmap(dc);
  }
}

// Registers the function while globals are constructed, so code that reaches it through the hook
// needs no access to the list of live DCs.
struct HookSetter {
  HookSetter() { hooks::deselectEverywhere = DeselectEverywhere; }
} g_hookSetter;

HDC NewDC(std::unique_ptr<DCObject> dc) {
  DCObject *raw  = dc.get();
  raw->s.pen     = StockObject(BLACK_PEN);
  raw->s.brush   = StockObject(WHITE_BRUSH);
  raw->s.font    = StockObject(SYSTEM_FONT);
  raw->s.palette = StockObject(DEFAULT_PALETTE);
  if (raw->memory) {
    raw->s.bitmap = DefaultBitmap();
    BindBitmap(raw);
  }
  try {
    // Room in the list is reserved before the handle exists, so the push_back below cannot throw
    // and leave a DC in the table that the list does not know. No counts have been taken yet, so a
    // failure has nothing to undo.
    LiveDCs().reserve(LiveDCs().size() + 1);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  HDC h = AddGdiObject(std::move(dc));
  // raw must not be used past a failure here, as ownership was already given away.
  if (h == 0)
    return 0;
  AddRefState(raw->s, 1);
  LiveDCs().push_back(h);
  return h;
}

void FreeDC(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return;
  // The counts are dropped while the DC still exists, since its states are read for them.
  // Ownership is not checked here; DeleteDC does that for programs.
  AddRefState(dc->s, -1);
  for (const DCState &s : dc->saved)
    AddRefState(s, -1);
  auto &v = LiveDCs();
  v.erase(std::remove(v.begin(), v.end(), hdc), v.end());
  ForgetPaletteDC(hdc);
  RemoveGdiObject(hdc);
}

int RegionKind(const Region &r) {
  if (r.Empty())
    return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The whole signed 16-bit range. Right and bottom are exclusive, so 32768 still takes in
// coordinate 32767.
constexpr IRect kEverything{-32768, -32768, 32768, 32768};

// The Set and Get calls of one DC attribute: Set returns the old value,
// or `failed` for a handle that names no DC; Get returns 0 for one.
template <class T> T SetAttr(HDC hdc, T DCState::*field, T value, T failed) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return failed;
  // After the swap, value holds the old setting.
  std::swap(dc->s.*field, value);
  return value;
}
template <class T> T GetAttr(HDC hdc, T DCState::*field) {
  DCObject *dc = FindDC(hdc);
  return dc ? dc->s.*field : T(0);
}

} // namespace

namespace win16::gdi {

DCObject::~DCObject() = default;

DCObject *FindDC(HDC hdc) {
  return FindGdiObjectAs<DCObject>(hdc, OBJ_DC);
}

// The clip is the target's clip, cut to the surface and then to the program's own clip, all in
// surface coordinates. It is worked out afresh on each call, so changes to the target or the clip
// show at the next drawing call. When only the pixels are missing, out is filled in although the
// result is false, and GetClipBox uses that.
bool BeginDraw(HDC hdc, DrawContext &out) {
  DCObject *dc = FindDC(hdc);
  if (!dc || !dc->target.surface)
    return false;
  out.dc       = dc;
  out.surf     = dc->target.surface;
  out.ox       = dc->target.originX;
  out.oy       = dc->target.originY;
  // Added to a surface coordinate, this gives the screen coordinate, which brush patterns are
  // aligned to. With originX 10 and screenX 110 it is 100, so surface x 12 is screen x 112.
  out.screenDX = dc->target.screenX - dc->target.originX;
  out.screenDY = dc->target.screenY - dc->target.originY;
  if (dc->memory) {
    out.screenDX = 0; // memory DCs: screen = logical
    out.screenDY = 0;
  }
  out.clip = dc->target.clip;
  // Drawing code writes through At with no bounds test of its own, so the clip must never reach
  // past the surface.
  out.clip.Intersect(IRect{0, 0, out.surf->width, out.surf->height});
  if (dc->s.userClip) {
    // The user clip is kept in logical coordinates, so a copy is shifted by the origin and the
    // DC's own region stays as it was.
    Region u = *dc->s.userClip;
    u.Offset(out.ox, out.oy);
    out.clip.Intersect(u);
  }
  return out.surf->pixels != nullptr;
}

} // namespace win16::gdi

// ------------------------------------------------------------ USER's side

namespace win16 {

HDC CreateTargetDC(const DCTarget &target) {
  try {
    auto dc    = std::make_unique<DCObject>();
    dc->target = target;
    return NewDC(std::move(dc));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

void DestroyTargetDC(HDC hdc) {
  FreeDC(hdc);
}

// The pointer leads into the DC itself: changes through it take effect at the next BeginDraw, and
// it is dead once the DC is freed.
DCTarget *GetDCTarget(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  return dc ? &dc->target : nullptr;
}

} // namespace win16

// --------------------------------------------------------------- the API

HDC CreateCompatibleDC(HDC) {
  try {
    auto dc    = std::make_unique<DCObject>();
    // Must be set before NewDC, which selects and binds the default bitmap only for memory DCs.
    dc->memory = true;
    return NewDC(std::move(dc));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL DeleteDC(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  // Window DCs belong to USER (ReleaseDC, EndPaint); freeing one here
  // would leave USER holding a dead handle.
  if (!dc || !dc->memory)
    return FALSE;
  FreeDC(hdc);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
  if (hdc && !FindDC(hdc))
    return 0;
  if (nWidth < 0 || nHeight < 0)
    return 0;
  if (nWidth == 0 || nHeight == 0)
    return CreateBitmap(0, 0, 1, 1, nullptr);
  // Same limit as CreateBitmap: no 16-bit program asks for more.
  if (int64_t(nWidth) * nHeight > (int64_t(1) << 26))
    return 0;
  try {
    auto b       = std::make_unique<BitmapObject>();
    b->width     = nWidth;
    b->height    = nHeight;
    // Only the reported depth depends on the device; the pixels are stored one element each either
    // way.
    b->bitsPixel = PaletteDeviceActive() ? 8 : 24;
    b->pixels.assign(size_t(nWidth) * size_t(nHeight), 0);
    return AddGdiObject(std::move(b));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject) {
  DCObject *dc = FindDC(hdc);
  GdiObject *o = FindGdiObject(hObject);
  if (!dc || !o)
    return 0;
  if (o->type == OBJ_BITMAP && !dc->memory)
    return 0; // only memory DCs
  if (o->type == OBJ_PAL)
    return 0; // SelectPalette does
  HGDIOBJ *slot = SlotFor(dc->s, o->type);
  if (!slot)
    return 0;
  HGDIOBJ old = *slot;
  *slot       = hObject;
  // The new object is counted before the old one is released, so selecting the object already in
  // the slot leaves its count unchanged.
  AddRef(hObject, 1);
  AddRef(old, -1);
  if (o->type == OBJ_BITMAP)
    BindBitmap(dc);
  return old;
}

int SaveDC(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  try {
    dc->saved.push_back(dc->s);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // Counted only once the copy is stored, so a failed push_back leaves the counts right. The
  // returned depth is the 1-based number RestoreDC accepts.
  AddRefState(dc->s, 1);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  DCObject *dc = FindDC(hdc);
  if (!dc || dc->saved.empty())
    return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative numbers count back from the newest state: with 3 saved, -1 gives 3 and -3 gives 1,
  // while -4 gives 0 and is refused, as is 0 itself.
  int want  = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
  if (want < 1 || want > depth)
    return FALSE;
  // States newer than the wanted one are discarded with their counts. Restoring 1 of 3 drops 3 and
  // 2, and then 1 is used up as well.
  while (static_cast<int>(dc->saved.size()) > want) {
    AddRefState(dc->saved.back(), -1);
    dc->saved.pop_back();
  }
  AddRefState(dc->s, -1);
  dc->s = std::move(dc->saved.back()); // its references move with it
  dc->saved.pop_back();
  // The restored state may name another bitmap than the one the surface points at.
  if (dc->memory)
    BindBitmap(dc);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int nIndex) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  bool pal         = PaletteDeviceActive();
  const Surface *s = dc->target.surface;
  switch (nIndex) {
  case LOGPIXELSX:
  case LOGPIXELSY:
    return 96;
  case HORZRES:
    // The size is that of the surface drawn on, so a memory DC answers with its selected bitmap's
    // width.
    return s ? s->width : 0;
  case VERTRES:
    return s ? s->height : 0;
  case BITSPIXEL:
    return pal ? 8 : 24;
  case PLANES:
    return 1;
  case NUMCOLORS:
    return pal ? 20 : -1;
  case RASTERCAPS:
    // bit blits, 64K+ bitmaps, DIB transfers, StretchBlt, StretchDIBits
    return 0x0001 | 0x0400 | 0x0200 | 0x0800 | 0x2000 | (pal ? RC_PALETTE : 0);
  case SIZEPALETTE:
    return pal ? 256 : 0;
  case NUMRESERVED:
    return pal ? 20 : 0;
  case COLORRES:
    return pal ? 18 : 24;
  default:
    return 0;
  }
}

// -------------------------------------------------------------- attributes

COLORREF SetBkColor(HDC hdc, COLORREF c) {
  return SetAttr(hdc, &DCState::bkColor, c, COLORREF(0x80000000u));
}
COLORREF GetBkColor(HDC hdc) {
  return GetAttr(hdc, &DCState::bkColor);
}
COLORREF SetTextColor(HDC hdc, COLORREF c) {
  return SetAttr(hdc, &DCState::textColor, c, COLORREF(0x80000000u));
}
COLORREF GetTextColor(HDC hdc) {
  return GetAttr(hdc, &DCState::textColor);
}
int SetBkMode(HDC hdc, int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT)
    return 0;
  return SetAttr(hdc, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) {
  return GetAttr(hdc, &DCState::bkMode);
}
int SetROP2(HDC hdc, int mode) {
  // Rop2 and Rop3FromRop2 use the mode minus one as a truth table, so only codes in this range may
  // be stored.
  if (mode < R2_BLACK || mode > R2_WHITE)
    return 0;
  return SetAttr(hdc, &DCState::rop2, mode, 0);
}
DWORD SetBrushOrg(HDC hdc, int x, int y) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  return ExchangePoint(dc->s.brushOrgX, dc->s.brushOrgY, x, y);
}
DWORD GetBrushOrg(HDC hdc) {
  DCObject *dc = FindDC(hdc);
  // x goes in the low word and y in the high word, each cut to 16 bits: an origin of 3, 2 gives
  // 0x00020003.
  return dc ? static_cast<DWORD>(MAKELONG(dc->s.brushOrgX, dc->s.brushOrgY))
            : 0;
}
int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR)
    return 0;
  return SetAttr(hdc, &DCState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) {
  return GetAttr(hdc, &DCState::stretchMode);
}

// ---------------------------------------------------------------- clipping

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return ERROR;
  IRect r{left, top, right, bottom};
  // No user clip means no limit, so the first call starts from the full range and cuts that down.
  if (!dc->s.userClip)
    dc->s.userClip = Region(kEverything);
  dc->s.userClip->Intersect(r);
  RECT box;
  return GetClipBox(hdc, &box);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return ERROR;
  try {
    if (!dc->s.userClip)
      dc->s.userClip = Region(kEverything);
    dc->s.userClip->Subtract(IRect{left, top, right, bottom});
  } catch (const std::bad_alloc &) {
    return ERROR;
  }
  RECT box;
  return GetClipBox(hdc, &box);
}

int GetClipBox(HDC hdc, LPRECT lprc) {
  DrawContext ctx;
  if (!FindDC(hdc))
    return ERROR;
  // The result is not tested, because a surface without pixels still has a clip to report.
  BeginDraw(hdc, ctx);
  IRect b = ctx.clip.Bounds();
  if (lprc) {
    if (ctx.clip.Empty()) {
      *lprc = RECT{0, 0, 0, 0};
    } else {
      // Back from surface to logical coordinates: a left bound of 120 with ox 100 is reported as
      // 20.
      lprc->left   = static_cast<int16_t>(b.left - ctx.ox);
      lprc->top    = static_cast<int16_t>(b.top - ctx.oy);
      lprc->right  = static_cast<int16_t>(b.right - ctx.ox);
      lprc->bottom = static_cast<int16_t>(b.bottom - ctx.oy);
    }
  }
  // Describes the whole visible clip, not the user clip alone, and so do IntersectClipRect and
  // ExcludeClipRect, which return this value.
  return RegionKind(ctx.clip);
}
