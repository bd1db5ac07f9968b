// icons.cpp - icons and cursors: LoadIcon and LoadCursor, from the
// program's resources or the system's stock, each made from its pixels
// in one way and shared, as Windows shares icon resources: one handle per
// resource or stock id, marked stock so that DeleteObject leaves it.
//
// The stock icons (for message boxes) are drawn here as simple 32 x 32
// art; the stock cursors come from the system's cursors.rc, and those it
// does not draw are drawn here.
#include "gdiobj/gdiobj.h"
#include "resources.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace win16 {
namespace {

const int kStock = 32;

// The pixels of an icon or a cursor before it becomes a handle: a blank
// 32 x 32 picture to draw on, or a resource's art.
struct IconArt {
  int width = kStock, height = kStock;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels     = std::vector<uint32_t>(kStock * kStock);
  std::vector<uint8_t> transparent = std::vector<uint8_t>(kStock * kStock, 1);
  void Set(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return;
    pixels[size_t(y) * size_t(width) + size_t(x)]      = color;
    transparent[size_t(y) * size_t(width) + size_t(x)] = 0;
  }
};

IconArt ArtFromResource(const ImageResource &res) {
  IconArt art;
  art.width    = res.width;
  art.height   = res.height;
  art.hotX     = res.hotX;
  art.hotY     = res.hotY;
  size_t count = (size_t)res.width * (size_t)res.height;
  art.pixels.assign(count, 0);
  art.transparent.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    uint8_t index = res.indices[i];
    if (index == 0xFF)
      art.transparent[i] = 1;
    else
      art.pixels[i] = ResourceColor(res, index);
  }
  return art;
}

std::map<const void *, HICON> &SharedIcons() {
  static std::map<const void *, HICON> icons;
  return icons;
}

HICON CachedIcon(const void *key) {
  auto &icons = SharedIcons();
  auto it     = icons.find(key);
  if (it == icons.end())
    return 0;
  if (FindGdiObjectAs<IconObject>(it->second, OBJ_ICON))
    return it->second;
  icons.erase(it);
  return 0;
}

// The one way an icon or a cursor is made: its art as a shared handle
// under key.
HICON ShareIcon(const void *key, IconArt art, bool cursor, std::string name) {
  auto icon         = std::make_unique<IconObject>();
  icon->isCursor    = cursor;
  icon->stock       = true;
  icon->width       = art.width;
  icon->height      = art.height;
  icon->hotX        = art.hotX;
  icon->hotY        = art.hotY;
  icon->pixels      = std::move(art.pixels);
  icon->transparent = std::move(art.transparent);
  icon->name        = std::move(name);
  HICON h           = AddGdiObject(std::move(icon));
  if (h)
    SharedIcons()[key] = h;
  return h;
}

HICON IconFromResource(const ImageResource *res, bool cursor) {
  if (HICON h = CachedIcon(res))
    return h;
  return ShareIcon(res, ArtFromResource(*res), cursor,
                   res->name ? res->name : "");
}

// ------------------------------------------------------------ stock icons
//
// A shape with a black outline and a glyph scaled up three times.

// A disc of radius 14 around the centre, outlined in black.
void Disc(IconArt &c, uint32_t fill) {
  for (int y = 0; y < kStock; ++y)
    for (int x = 0; x < kStock; ++x) {
      int dx = 2 * x + 1 - kStock, dy = 2 * y + 1 - kStock; // half pixels
      int d2 = dx * dx + dy * dy;
      if (d2 <= 28 * 28)
        c.Set(x, y, d2 >= 26 * 26 ? 0x000000 : fill);
    }
}

// A triangle standing on the bottom row, outlined in black.
void Triangle(IconArt &c, uint32_t fill) {
  for (int y = 2; y < 30; ++y) {
    int half = (y - 2) * 15 / 27;
    for (int x = 15 - half; x <= 16 + half; ++x)
      c.Set(x, y,
            (x <= 15 - half + 1 || x >= 16 + half - 1 || y >= 28) ? 0x000000
                                                                  : fill);
  }
}

// A 5 x 7 glyph, '#' set, scaled by 3 with its top left corner at x, y.
void Glyph(IconArt &c, const char *const rows[7], int x0, int y0,
           uint32_t color) {
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 5; ++k)
      if (rows[r][k] == '#')
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            c.Set(x0 + 3 * k + dx, y0 + 3 * r + dy, color);
}

const char *const kQuestionGlyph[7]    = {".###.", "#...#", "....#", "...#.",
                                          "..#..", ".....", "..#.."};
const char *const kExclamationGlyph[7] = {"..#..", "..#..", "..#..", "..#..",
                                          "..#..", ".....", "..#.."};
const char *const kInformationGlyph[7] = {"..#..", ".....", ".##..", "..#..",
                                          "..#..", "..#..", ".###."};

IconArt DrawStockIcon(WORD id) {
  IconArt c;
  switch (id) {
  case 32513: // IDI_HAND: a red disc with a white cross
    Disc(c, 0xFF0000);
    for (int y = 9; y < 23; ++y)
      for (int x = 9; x < 23; ++x)
        if (std::abs(x - y) <= 1 || std::abs(x + y - 31) <= 1)
          c.Set(x, y, 0xFFFFFF);
    break;
  case 32514: // IDI_QUESTION
    Disc(c, 0xFFFFFF);
    Glyph(c, kQuestionGlyph, 9, 6, 0x0000FF);
    break;
  case 32515: // IDI_EXCLAMATION
    Triangle(c, 0xFFFF00);
    Glyph(c, kExclamationGlyph, 9, 7, 0x000000);
    break;
  case 32516: // IDI_ASTERISK: information
    Disc(c, 0xFFFFFF);
    Glyph(c, kInformationGlyph, 9, 6, 0x0000FF);
    break;
  default: // IDI_APPLICATION: an empty window with a caption bar
    for (int y = 3; y < 29; ++y)
      for (int x = 2; x < 30; ++x) {
        bool edge = x == 2 || x == 29 || y == 3 || y == 28 || y == 8;
        c.Set(x, y, edge ? 0x000000 : y < 8 ? 0x000080 : 0xFFFFFF);
      }
    break;
  }
  return c;
}

const char *const kStockIconNames[] = {"application", "hand", "question",
                                       "exclamation", "asterisk"};

// One static key per stock icon for the shared-handle map.
const char kStockKeys[5] = {};

HICON StockIcon(LPCSTR name) {
  if (!IS_INTRESOURCE(name))
    return 0;
  WORD id = LOWORD(name);
  if (id < 32512 || id > 32516)
    return 0;
  const void *key = &kStockKeys[id - 32512];
  if (HICON h = CachedIcon(key))
    return h;
  return ShareIcon(key, DrawStockIcon(id), false, kStockIconNames[id - 32512]);
}

// ---------------------------------------------------------- stock cursors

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

// Simple 32 x 32 pictures of the stock cursors that the system's cursor
// resources do not draw (no program here asks for them).
IconArt DrawStockCursor(const std::string &n) {
  IconArt c;
  if (n == "arrow" || n == "uparrow" || n == "icon") {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y && x < 11; ++x)
        c.Set(x, y, (x == 0 || x == y || y == 15) ? 0 : 0xFFFFFF);
  } else if (n == "ibeam") {
    for (int y = 2; y < 18; ++y)
      c.Set(4, y, 0);
    for (int x = 2; x < 7; ++x)
      c.Set(x, 1, 0), c.Set(x, 18, 0);
    c.hotX = 4, c.hotY = 9;
  } else if (n == "wait") {
    for (int y = 0; y < 20; ++y) {
      int half = y < 10 ? 9 - y : y - 10;
      for (int x = 9 - half; x <= 9 + half; ++x)
        c.Set(x, y,
              (x == 9 - half || x == 9 + half || y == 0 || y == 19) ? 0
                                                                    : 0xFFFFFF);
    }
    c.hotX = 9, c.hotY = 10;
  } else {
    for (int i = 0; i < 21; ++i)
      c.Set(i, 10, 0), c.Set(10, i, 0);
    c.hotX = c.hotY = 10;
  }
  return c;
}

HCURSOR StockCursor(LPCSTR name) {
  WORD id                   = WORD(uintptr_t(name));
  const StockCursorDef *def = nullptr;
  for (const auto &d : kStockCursors)
    if (d.id == id)
      def = &d;
  if (!def)
    return 0;
  if (HCURSOR h = CachedIcon(def))
    return h;
  const ImageResource *r =
      def->resource ? FindSystemImageResource(def->resource, WIN16_RES_CURSOR)
                    : nullptr;
  return ShareIcon(def, r ? ArtFromResource(*r) : DrawStockCursor(def->name),
                   true, def->name);
}

} // namespace

HCURSOR LoadCursorResource(LPCSTR name) {
  try {
    const ImageResource *res = FindImageResource(name, WIN16_RES_CURSOR);
    return res ? IconFromResource(res, true) : 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

} // namespace win16

using namespace win16;

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (!lpIconName)
    return 0;
  try {
    if (!hInstance)
      return StockIcon(lpIconName);
    const ImageResource *res = FindImageResource(lpIconName, WIN16_RES_ICON);
    return res ? IconFromResource(res, false) : 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!lpCursorName)
    return 0;
  if (!hInstance) {
    if (!IS_INTRESOURCE(lpCursorName))
      return 0;
    try {
      return StockCursor(lpCursorName);
    } catch (const std::bad_alloc &) {
      return 0;
    }
  }
  return LoadCursorResource(lpCursorName);
}
