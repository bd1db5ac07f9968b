// sysparams.cpp - system metrics, the system colours ("Windows Default"
// scheme), and cursors: the stock ones, those from resources, SetCursor.
#include "resources.h"
#include "user.h"
#include "win16test.h"
#include "wnd.h"

#include <cstring>
#include <map>

namespace win16::user {

static const COLORREF kSysColors[] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND (the desktop)
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

COLORREF SysColor(int index) {
  if (index < 0 || index >= int(sizeof kSysColors / sizeof kSysColors[0]))
    return 0;
  return kSysColors[index];
}

uint32_t SysPixel(int index) {
  COLORREF c = SysColor(index);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}

namespace {

struct StockCursorDef {
  WORD id;
  const char *name;
  const char *resource; // in the system's cursors.rc; null: drawn here
};
const StockCursorDef kStockCursors[] = {
    {32512, "arrow", "ARROW"},    {32513, "ibeam", "IBEAM"},
    {32514, "wait", "WAIT"},      {32515, "cross", nullptr},
    {32516, "uparrow", nullptr},  {32640, "size", "SIZE"},
    {32641, "icon", nullptr},     {32642, "sizenwse", nullptr},
    {32643, "sizenesw", nullptr}, {32644, "sizewe", nullptr},
    {32645, "sizens", nullptr},
};

// A cursor's pixels from its resource art.
void FillFromResource(IconObject *c, const ImageResource *r) {
  c->width  = r->width;
  c->height = r->height;
  c->hotX   = r->hotX;
  c->hotY   = r->hotY;
  size_t n  = size_t(r->width) * size_t(r->height);
  c->pixels.assign(n, 0);
  c->transparent.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t k = r->indices[i];
    if (k == 0xFF || k >= r->colorCount) {
      c->transparent[i] = 1;
      continue;
    }
    const RGBQUAD &q = r->colors[k];
    c->pixels[i] =
        (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
  }
}

// Simple 32 x 32 pictures of the stock cursors that the system's cursor
// resources do not draw (no program here asks for them).
void DrawStockCursor(IconObject *c) {
  c->width = c->height = 32;
  c->pixels.assign(32 * 32, 0);
  c->transparent.assign(32 * 32, 1);
  auto put = [c](int x, int y, uint32_t p) {
    if (x < 0 || y < 0 || x >= 32 || y >= 32)
      return;
    c->pixels[size_t(y) * 32 + x]      = p;
    c->transparent[size_t(y) * 32 + x] = 0;
  };
  const std::string &n = c->name;
  if (n == "arrow" || n == "uparrow" || n == "icon") {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y && x < 11; ++x)
        put(x, y, (x == 0 || x == y || y == 15) ? 0 : 0xFFFFFF);
  } else if (n == "ibeam") {
    for (int y = 2; y < 18; ++y)
      put(4, y, 0);
    for (int x = 2; x < 7; ++x)
      put(x, 1, 0), put(x, 18, 0);
    c->hotX = 4, c->hotY = 9;
  } else if (n == "wait") {
    for (int y = 0; y < 20; ++y) {
      int half = y < 10 ? 9 - y : y - 10;
      for (int x = 9 - half; x <= 9 + half; ++x)
        put(x, y,
            (x == 9 - half || x == 9 + half || y == 0 || y == 19) ? 0
                                                                  : 0xFFFFFF);
    }
    c->hotX = 9, c->hotY = 10;
  } else {
    for (int i = 0; i < 21; ++i)
      put(i, 10, 0), put(10, i, 0);
    c->hotX = c->hotY = 10;
  }
}

HCURSOR FromResource(const ImageResource *r) {
  static std::map<const ImageResource *, HCURSOR> loaded;
  auto it = loaded.find(r);
  if (it != loaded.end() && FindGdiObject(it->second))
    return it->second;
  auto c      = std::make_unique<IconObject>();
  c->isCursor = true;
  c->stock    = true; // shared, as Windows shares resource cursors
  c->name     = r->name ? r->name : "";
  FillFromResource(c.get(), r);
  HCURSOR h = AddGdiObject(std::move(c));
  if (h)
    loaded[r] = h;
  return h;
}

} // namespace

HCURSOR StockCursor(LPCSTR name) {
  static std::map<WORD, HCURSOR> made;
  WORD id                   = WORD(uintptr_t(name));
  const StockCursorDef *def = nullptr;
  for (const auto &d : kStockCursors)
    if (d.id == id)
      def = &d;
  if (!def)
    return 0;
  auto it = made.find(id);
  if (it != made.end() && FindGdiObject(it->second))
    return it->second;
  try {
    auto c      = std::make_unique<IconObject>();
    c->isCursor = true;
    c->stock    = true;
    c->name     = def->name;
    const ImageResource *r =
        def->resource ? FindSystemImageResource(def->resource, WIN16_RES_CURSOR)
                      : nullptr;
    if (r)
      FillFromResource(c.get(), r);
    else
      DrawStockCursor(c.get());
    HCURSOR h = AddGdiObject(std::move(c));
    if (h)
      made[id] = h;
    return h;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

int GetSystemMetrics(int nIndex) {
  int cx, cy;
  switch (nIndex) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
    ScreenSize(&cx, &cy);
    return cx;
  case SM_CYSCREEN:
    ScreenSize(&cx, &cy);
    return cy;
  case SM_CYFULLSCREEN:
    ScreenSize(&cx, &cy);
    return cy - 20;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
    return 17;
  case SM_CYCAPTION:
    return 20;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 4;
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CYMENU:
    return 18;
  case SM_CXMIN:
    return 100;
  case SM_CYMIN:
    return 27;
  case SM_CXSIZE:
  case SM_CYSIZE:
    return 18;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  }
  return 0;
}

COLORREF GetSysColor(int nIndex) {
  return SysColor(nIndex);
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!lpCursorName)
    return 0;
  if (!hInstance)
    return IS_INTRESOURCE(lpCursorName) ? StockCursor(lpCursorName) : 0;
  const ImageResource *r = FindImageResource(lpCursorName, WIN16_RES_CURSOR);
  if (!r)
    return 0;
  try {
    return FromResource(r);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HCURSOR SetCursor(HCURSOR hCursor) {
  State &s     = S();
  HCURSOR prev = s.cursor;
  s.cursor     = hCursor;
  if (s.started && s.backend->setCursor && prev != hCursor)
    s.backend->setCursor(FindGdiObjectAs<IconObject>(hCursor, OBJ_ICON));
  return prev;
}

HCURSOR TestGetCurrentCursor(void) {
  return S().cursor;
}
