// resources.cpp - the program's compiled resources at run time: the tables
// that generated code registers, lookup by name, LoadIcon, LoadBitmap and
// the icons and cursors made from them.
//
// All tables belong to the one program module, so the instance handle
// only tells application resources (non-zero) from system ones (0).

#include "gdiobj.h"
#include "resources.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace win16 {

namespace {

// Function-local, so that tables registering from other files' static
// initializers never find it unconstructed.
std::vector<const ResourceTable *> &Tables() {
  static std::vector<const ResourceTable *> tables;
  return tables;
}

std::vector<const ResourceTable *> &SystemTables() {
  static std::vector<const ResourceTable *> tables;
  return tables;
}

// MAKEINTRESOURCE(n) names are stored as "#n".
std::string NameKey(LPCSTR name) {
  if (IS_INTRESOURCE(name))
    return "#" + std::to_string(LOWORD(name));
  return name;
}

bool SameName(const char *a, const std::string &b) {
  if (!a)
    return false;
  size_t n = strlen(a);
  if (n != b.size())
    return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'a' && x <= 'z')
      x = (unsigned char)(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z')
      y = (unsigned char)(y - 'a' + 'A');
    if (x != y)
      return false;
  }
  return true;
}

const ImageResource *FindImageIn(const std::vector<const ResourceTable *> &v,
                                 LPCSTR name, int kind) {
  if (!name)
    return nullptr;
  try {
    std::string key = NameKey(name);
    for (const ResourceTable *t : v)
      for (int i = 0; i < t->imageCount; ++i)
        if (t->images[i].kind == kind && SameName(t->images[i].name, key))
          return &t->images[i];
  } catch (const std::bad_alloc &) {
  }
  return nullptr;
}

uint32_t TableColor(const ImageResource &res, uint8_t index) {
  if (!res.colors || index >= res.colorCount)
    return 0; // cannot come from the compiler; black rather than a crash
  const RGBQUAD &q = res.colors[index];
  return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue;
}

// Icons and cursors are shared, as Windows shares icon resources: one
// handle per resource, marked stock so that DeleteObject leaves it.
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

HICON ShareIcon(const void *key, std::unique_ptr<IconObject> icon) {
  icon->stock = true;
  HICON h     = AddGdiObject(std::move(icon));
  if (h)
    SharedIcons()[key] = h;
  return h;
}

HICON IconFromResource(const ImageResource *res, bool cursor) {
  if (HICON h = CachedIcon(res))
    return h;
  auto icon      = std::make_unique<IconObject>();
  icon->isCursor = cursor;
  icon->width    = res->width;
  icon->height   = res->height;
  icon->hotX     = res->hotX;
  icon->hotY     = res->hotY;
  icon->name     = res->name ? res->name : "";
  size_t count   = (size_t)res->width * (size_t)res->height;
  icon->pixels.resize(count);
  icon->transparent.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t index = res->indices[i];
    if (index == 0xFF)
      icon->transparent[i] = 1;
    else
      icon->pixels[i] = TableColor(*res, index);
  }
  return ShareIcon(res, std::move(icon));
}

// ------------------------------------------------------------ stock icons
//
// The system's icons for message boxes, drawn as simple 32 x 32 art: a
// shape with a black outline and a glyph scaled up three times.

const int kStock = 32;

struct Canvas {
  std::vector<uint32_t> pixels     = std::vector<uint32_t>(kStock * kStock);
  std::vector<uint8_t> transparent = std::vector<uint8_t>(kStock * kStock, 1);
  void Set(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= kStock || y >= kStock)
      return;
    pixels[y * kStock + x]      = color;
    transparent[y * kStock + x] = 0;
  }
};

// A disc of radius 14 around the centre, outlined in black.
void Disc(Canvas &c, uint32_t fill) {
  for (int y = 0; y < kStock; ++y)
    for (int x = 0; x < kStock; ++x) {
      int dx = 2 * x + 1 - kStock, dy = 2 * y + 1 - kStock; // half pixels
      int d2 = dx * dx + dy * dy;
      if (d2 <= 28 * 28)
        c.Set(x, y, d2 >= 26 * 26 ? 0x000000 : fill);
    }
}

// A triangle standing on the bottom row, outlined in black.
void Triangle(Canvas &c, uint32_t fill) {
  for (int y = 2; y < 30; ++y) {
    int half = (y - 2) * 15 / 27;
    for (int x = 15 - half; x <= 16 + half; ++x)
      c.Set(x, y,
            (x <= 15 - half + 1 || x >= 16 + half - 1 || y >= 28) ? 0x000000
                                                                  : fill);
  }
}

// A 5 x 7 glyph, '#' set, scaled by 3 with its top left corner at x, y.
void Glyph(Canvas &c, const char *const rows[7], int x0, int y0,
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

Canvas DrawStockIcon(WORD id) {
  Canvas c;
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
  Canvas c          = DrawStockIcon(id);
  auto icon         = std::make_unique<IconObject>();
  icon->width       = kStock;
  icon->height      = kStock;
  icon->pixels      = std::move(c.pixels);
  icon->transparent = std::move(c.transparent);
  icon->name        = kStockIconNames[id - 32512];
  return ShareIcon(key, std::move(icon));
}

} // namespace

void RegisterResources(const ResourceTable *table) {
  if (!table)
    return;
  try {
    Tables().push_back(table);
  } catch (const std::bad_alloc &) {
    // Start-up without memory: the program finds no resources.
  }
}

// When several tables hold the same name, the first registered wins.
const DialogTemplate *FindDialogTemplate(LPCSTR name) {
  if (!name)
    return nullptr;
  try {
    std::string key = NameKey(name);
    for (const ResourceTable *t : Tables())
      for (int i = 0; i < t->dialogCount; ++i)
        if (SameName(t->dialogs[i].name, key))
          return &t->dialogs[i];
  } catch (const std::bad_alloc &) {
  }
  return nullptr;
}

const ImageResource *FindImageResource(LPCSTR name, int kind) {
  return FindImageIn(Tables(), name, kind);
}

void RegisterSystemResources(const ResourceTable *table) {
  if (!table)
    return;
  try {
    SystemTables().push_back(table);
  } catch (const std::bad_alloc &) {
    // Start-up without memory: the stock cursors fall back to drawn ones.
  }
}

const ImageResource *FindSystemImageResource(LPCSTR name, int kind) {
  return FindImageIn(SystemTables(), name, kind);
}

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

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  if (!hInstance || !lpBitmapName)
    return 0; // there are no system bitmaps
  try {
    const ImageResource *res =
        FindImageResource(lpBitmapName, WIN16_RES_BITMAP);
    if (!res)
      return 0;
    auto bmp       = std::make_unique<BitmapObject>();
    bmp->width     = res->width;
    bmp->height    = res->height;
    bmp->bitsPixel = res->bitCount;
    size_t count   = (size_t)res->width * (size_t)res->height;
    bmp->pixels.resize(count);
    for (size_t i = 0; i < count; ++i)
      bmp->pixels[i] = TableColor(*res, res->indices[i]);
    return AddGdiObject(std::move(bmp));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
