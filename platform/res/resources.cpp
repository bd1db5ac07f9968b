// resources.cpp - the program's compiled resources at run time: the tables
// that generated code registers, lookup by name, and LoadBitmap (icons and
// cursors are icons.cpp's).
//
// All tables belong to the one program module, so the instance handle
// only tells application resources (non-zero) from system ones (0).

#include "gdiobj/gdiobj.h"
#include "resources.h"

#include <cstring>
#include <memory>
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

uint32_t ResourceColor(const ImageResource &res, uint8_t index) {
  if (!res.colors || index >= res.colorCount)
    return 0; // cannot come from the compiler; black rather than a crash
  const RGBQUAD &q = res.colors[index];
  return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue;
}

} // namespace win16

using namespace win16;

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
      bmp->pixels[i] = ResourceColor(*res, res->indices[i]);
    return AddGdiObject(std::move(bmp));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
