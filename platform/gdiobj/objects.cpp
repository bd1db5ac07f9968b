// objects.cpp - the GDI calls that make, query and delete pens, brushes,
// fonts and bitmaps. Drawing lives in platform/gdi, palettes in
// platform/palette.
#include "kernel/kstate.h"
#include "gdiobj/gdiobj.h"
#include "hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

using namespace win16;

namespace {

// Far more than any bitmap a 16-bit program makes; keeps a bad size from
// asking for gigabytes.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 26;

int CopyOut(const void *src, int size, int cbBuffer, void *lpObject) {
  if (!lpObject)
    return size;
  int n = std::min(size, std::max(cbBuffer, 0));
  memcpy(lpObject, src, static_cast<size_t>(n));
  return n;
}

// Bytes per row as GetObject reports them: rows are WORD-aligned.
int WidthBytes(int width, int bitsPixel) {
  return static_cast<int>(((int64_t(width) * bitsPixel + 15) / 16) * 2);
}

} // namespace

HGDIOBJ GetStockObject(int fnObject) {
  if (kernel::Tracing()) {
    char line[40];
    snprintf(line, sizeof line, "GetStockObject %d", fnObject);
    kernel::Trace(line);
  }
  return StockObject(fnObject);
}

BOOL DeleteObject(HGDIOBJ hObject) {
  kernel::Trace("DeleteObject");
  GdiObject *o = FindGdiObject(hObject);
  if (!o || o->type == OBJ_DC)
    return FALSE;
  if (o->stock)
    return TRUE; // stock objects stay
  if (o->selectCount > 0 && hooks::deselectEverywhere)
    hooks::deselectEverywhere(hObject);
  return RemoveGdiObject(hObject) ? TRUE : FALSE;
}

int GetObject(HGDIOBJ hObject, int cbBuffer, void *lpObject) {
  GdiObject *o = FindGdiObject(hObject);
  if (!o)
    return 0;
  switch (o->type) {
  case OBJ_PEN: {
    auto *p = static_cast<PenObject *>(o);
    LOGPEN lp{};
    lp.lopnStyle   = static_cast<UINT>(p->style);
    lp.lopnWidth.x = static_cast<int16_t>(p->width);
    lp.lopnColor   = p->color;
    return CopyOut(&lp, sizeof lp, cbBuffer, lpObject);
  }
  case OBJ_BRUSH: {
    auto *b = static_cast<BrushObject *>(o);
    LOGBRUSH lb{};
    lb.lbStyle = static_cast<UINT>(b->style);
    lb.lbColor = b->style == BS_SOLID ? b->color : 0;
    return CopyOut(&lb, sizeof lb, cbBuffer, lpObject);
  }
  case OBJ_FONT:
    return CopyOut(&static_cast<FontObject *>(o)->lf, sizeof(LOGFONT), cbBuffer,
                   lpObject);
  case OBJ_PAL: {
    WORD n = static_cast<WORD>(static_cast<PaletteObject *>(o)->entries.size());
    return CopyOut(&n, sizeof n, cbBuffer, lpObject);
  }
  case OBJ_BITMAP: {
    auto *b = static_cast<BitmapObject *>(o);
    BITMAP bm{};
    bm.bmType       = 0;
    bm.bmWidth      = b->width;
    bm.bmHeight     = b->height;
    bm.bmWidthBytes = WidthBytes(b->width, b->bitsPixel);
    bm.bmPlanes     = 1;
    bm.bmBitsPixel  = static_cast<BYTE>(b->bitsPixel);
    bm.bmBits       = nullptr;
    return CopyOut(&bm, sizeof bm, cbBuffer, lpObject);
  }
  default:
    return 0;
  }
}

BOOL UnrealizeObject(HGDIOBJ hObject) {
  GdiObject *o = FindGdiObject(hObject);
  return o && (o->type == OBJ_BRUSH || o->type == OBJ_PAL) ? TRUE : FALSE;
}

HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor) {
  if (fnPenStyle < PS_SOLID || fnPenStyle > PS_INSIDEFRAME)
    return 0;
  try {
    auto p   = std::make_unique<PenObject>();
    p->style = fnPenStyle;
    // 0 means one pixel to the drawing code, as on Windows.
    p->width = std::clamp(nWidth, 0, 0x7FFF);
    p->color = crColor;
    return AddGdiObject(std::move(p));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
  try {
    auto b   = std::make_unique<BrushObject>();
    b->style = BS_SOLID;
    b->color = crColor;
    return AddGdiObject(std::move(b));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HBRUSH CreatePatternBrush(HBITMAP hbmp) {
  auto *bm = FindGdiObjectAs<BitmapObject>(hbmp, OBJ_BITMAP);
  if (!bm || bm->width <= 0 || bm->height <= 0)
    return 0;
  try {
    // The brush keeps its own copy: the bitmap may be deleted at once.
    auto b           = std::make_unique<BrushObject>();
    b->style         = BS_PATTERN;
    b->patternWidth  = bm->width;
    b->patternHeight = bm->height;
    b->pattern       = bm->pixels;
    b->pattern.resize(size_t(bm->width) * size_t(bm->height), 0);
    return AddGdiObject(std::move(b));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HFONT CreateFontIndirect(const LOGFONT *lplf) {
  if (!lplf)
    return 0;
  try {
    auto f                            = std::make_unique<FontObject>();
    f->lf                             = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0'; // a face name always ends
    return AddGdiObject(std::move(f));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel,
                     const void *lpvBits) {
  if (nWidth < 0 || nHeight < 0)
    return 0;
  // A 0 x 0 request gets a 1 x 1 monochrome bitmap, as on Windows.
  if (nWidth == 0 || nHeight == 0) {
    nWidth = nHeight = 1;
    cPlanes = cBitsPerPel = 1;
    lpvBits               = nullptr;
  }
  if (int64_t(nWidth) * nHeight > kMaxBitmapPixels)
    return 0;
  int bpp = static_cast<int>(cPlanes) * static_cast<int>(cBitsPerPel);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return 0;
  try {
    auto b       = std::make_unique<BitmapObject>();
    b->width     = nWidth;
    b->height    = nHeight;
    b->bitsPixel = bpp;
    b->pixels.assign(size_t(nWidth) * size_t(nHeight), 0);
    const uint8_t *src = static_cast<const uint8_t *>(lpvBits);
    size_t stride      = static_cast<size_t>(WidthBytes(nWidth, bpp));
    if (src && bpp == 1) {
      // 1 = white, 0 = black; the leftmost pixel is the high bit.
      for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
          bool on = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
          b->pixels[size_t(y) * nWidth + x] = on ? 0x00FFFFFFu : 0;
        }
    } else if (src && bpp == 24) {
      // Blue, green, red per pixel.
      for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
          const uint8_t *p = src + y * stride + size_t(x) * 3;
          b->pixels[size_t(y) * nWidth + x] =
              (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    } else if (src && bpp == 32) {
      // 0x00RRGGBB, as the surfaces hold them.
      for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
          uint32_t v;
          memcpy(&v, src + y * stride + size_t(x) * 4, 4);
          b->pixels[size_t(y) * nWidth + x] = v & 0x00FFFFFFu;
        }
    }
    // Other depths have no colour table to give them meaning: black.
    return AddGdiObject(std::move(b));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
