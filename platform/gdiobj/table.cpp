// table.cpp - the one table of GDI objects behind 16-bit handles, and the
// stock objects, made on first use and never deleted.
#include "hooks.h"
#include "kernel/kstate.h"
#include "gdiobj/gdiobj.h"
#include "win16test.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace win16 {
namespace {

constexpr size_t kMaxHandles = 0x10000;
// Handles below this are never objects: a class brush of 1..21 stands for a
// system colour, and must not be taken for a real brush.
constexpr size_t kFirstHandle = 0x0100;
constexpr int kStockCount     = SYSTEM_FIXED_FONT + 1;

struct Table {
  std::vector<std::unique_ptr<GdiObject>> slots; // index = handle
  size_t next                = kFirstHandle;
  HGDIOBJ stock[kStockCount] = {};
  // The live non-stock objects, kept as they come and go so that a leak
  // check after every call costs nothing however full the table is.
  TESTCOUNTS live = {};
};

Table &T();

// The count of an object's kind, or null for a stock object (never
// counted). DCs are counted apart from the objects.
int *CountOf(TESTCOUNTS &c, const GdiObject &o) {
  if (o.stock)
    return nullptr;
  switch (o.type) {
  case OBJ_DC:
    return &c.dcs;
  case OBJ_PAL:
    return &c.palettes;
  case OBJ_PEN:
    return &c.pens;
  case OBJ_BRUSH:
    return &c.brushes;
  case OBJ_FONT:
    return &c.fonts;
  case OBJ_BITMAP:
    return &c.bitmaps;
  default:
    return &c.gdiObjects;
  }
}

void Counted(const GdiObject &o, int delta) {
  TESTCOUNTS &c = T().live;
  int *kind     = CountOf(c, o);
  if (!kind)
    return;
  *kind += delta;
  if (kind != &c.gdiObjects && o.type != OBJ_DC)
    c.gdiObjects += delta;
}

Table &T() {
  static Table t;
  return t;
}

std::unique_ptr<GdiObject> MakeBrush(int style, COLORREF c) {
  auto b   = std::make_unique<BrushObject>();
  b->style = style;
  b->color = c;
  return b;
}

std::unique_ptr<GdiObject> MakePen(int style, COLORREF c) {
  auto p   = std::make_unique<PenObject>();
  p->style = style;
  p->width = 1;
  p->color = c;
  return p;
}

std::unique_ptr<GdiObject> MakeFont(int height, int width, int weight,
                                    int charset, int pitchFamily,
                                    const char *face) {
  auto f                 = std::make_unique<FontObject>();
  f->lf.lfHeight         = static_cast<int16_t>(height);
  f->lf.lfWidth          = static_cast<int16_t>(width);
  f->lf.lfWeight         = static_cast<int16_t>(weight);
  f->lf.lfCharSet        = static_cast<BYTE>(charset);
  f->lf.lfPitchAndFamily = static_cast<BYTE>(pitchFamily);
  strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// The stock fonts. Heights follow the usual sign rule: positive is the
// cell height, negative the character height (8 pt at 96 dpi = -11).
std::unique_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
  case WHITE_BRUSH:
    return MakeBrush(BS_SOLID, RGB(255, 255, 255));
  case LTGRAY_BRUSH:
    return MakeBrush(BS_SOLID, RGB(192, 192, 192));
  case GRAY_BRUSH:
    return MakeBrush(BS_SOLID, RGB(128, 128, 128));
  case DKGRAY_BRUSH:
    return MakeBrush(BS_SOLID, RGB(64, 64, 64));
  case BLACK_BRUSH:
    return MakeBrush(BS_SOLID, RGB(0, 0, 0));
  case NULL_BRUSH:
    return MakeBrush(BS_NULL, 0);
  case WHITE_PEN:
    return MakePen(PS_SOLID, RGB(255, 255, 255));
  case BLACK_PEN:
    return MakePen(PS_SOLID, RGB(0, 0, 0));
  case NULL_PEN:
    return MakePen(PS_NULL, 0);
  case OEM_FIXED_FONT:
    return MakeFont(12, 8, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN,
                    "Terminal");
  case ANSI_FIXED_FONT:
    return MakeFont(13, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN,
                    "Courier");
  case ANSI_VAR_FONT:
    return MakeFont(-11, 0, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS,
                    "MS Sans Serif");
  case SYSTEM_FONT:
  case DEVICE_DEFAULT_FONT:
    return MakeFont(16, 7, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS,
                    "System");
  case SYSTEM_FIXED_FONT:
    return MakeFont(15, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN,
                    "Fixedsys");
  case DEFAULT_PALETTE:
    return MakeDefaultPalette();
  default:
    return nullptr;
  }
}

} // namespace

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> obj) {
  if (!obj)
    return 0;
  Table &t = T();
  // Handles go round the table so that a stale one is not soon valid again.
  // The table grows as far as handles have been handed out: a process that
  // makes a few objects does not pay for all 65,536 slots.
  for (size_t n = kFirstHandle; n < kMaxHandles; ++n) {
    size_t h = t.next;
    t.next   = t.next + 1 < kMaxHandles ? t.next + 1 : kFirstHandle;
    if (h >= t.slots.size()) {
      size_t grown = std::max({h + 1, t.slots.size() * 2, kFirstHandle + 64});
      try {
        t.slots.resize(std::min(grown, kMaxHandles));
      } catch (const std::bad_alloc &) {
        return 0;
      }
    }
    if (!t.slots[h]) {
      Counted(*obj, +1);
      t.slots[h] = std::move(obj);
      return static_cast<HGDIOBJ>(h);
    }
  }
  return 0;
}

GdiObject *FindGdiObject(HGDIOBJ h) {
  Table &t = T();
  if (h < kFirstHandle || h >= t.slots.size())
    return nullptr;
  return t.slots[h].get();
}

bool RemoveGdiObject(HGDIOBJ h) {
  GdiObject *o = FindGdiObject(h);
  if (!o || o->stock)
    return false;
  Counted(*o, -1);
  T().slots[h].reset();
  return true;
}

HGDIOBJ StockObject(int index) {
  if (index < 0 || index >= kStockCount)
    return 0;
  Table &t = T();
  if (t.stock[index] == 0) {
    std::unique_ptr<GdiObject> o;
    try {
      o = MakeStock(index);
    } catch (const std::bad_alloc &) {
      return 0;
    }
    if (!o)
      return 0;
    o->stock       = true;
    t.stock[index] = AddGdiObject(std::move(o));
  }
  return t.stock[index];
}

} // namespace win16

namespace {

// Fills the GDI part of the counts (objects by kind, DCs), kept as they
// change.
void CountGdiObjects(TESTCOUNTS *c) {
  const TESTCOUNTS &live = win16::T().live;
  c->gdiObjects          = live.gdiObjects;
  c->palettes            = live.palettes;
  c->pens                = live.pens;
  c->brushes             = live.brushes;
  c->fonts               = live.fonts;
  c->bitmaps             = live.bitmaps;
  c->dcs                 = live.dcs;
}

// TestGetCounts is KERNEL's, which links without the GDI objects.
const bool g_countHookSet = [] {
  win16::hooks::countGdiObjects = CountGdiObjects;
  return true;
}();

} // namespace
