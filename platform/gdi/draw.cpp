// draw.cpp - raster operations and the drawing calls: rectangles, lines,
// ellipses, pixels, pattern and bit blits, focus rectangles and icons,
// with the Windows rules for which edge pixels are drawn.
#include "gdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

using namespace win16;
using namespace win16::gdi;

namespace win16::gdi {

uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
  case 0xCC:
    return s;
  case 0xF0:
    return p;
  case 0x00:
    return 0;
  case 0xFF:
    return 0x00FFFFFFu;
  case 0x66:
    return s ^ d;
  case 0x88:
    return s & d;
  case 0xEE:
    return s | d;
  case 0x55:
    return ~d & 0x00FFFFFFu;
  case 0x33:
    return ~s & 0x00FFFFFFu;
  case 0x5A:
    return p ^ d;
  case 0xAA:
    return d;
  default:
    break;
  }
  // Bit i of the code is the result for pattern, source, dest bits
  // (i & 4, i & 2, i & 1), the same for every bit of the pixel.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1 << i))
      r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0x00FFFFFFu;
}

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst) {
  switch (rop2) {
  case R2_COPYPEN:
    return pen;
  case R2_XORPEN:
    return (pen ^ dst) & 0x00FFFFFFu;
  case R2_NOT:
    return ~dst & 0x00FFFFFFu;
  case R2_NOP:
    return dst;
  case R2_BLACK:
    return 0;
  case R2_WHITE:
    return 0x00FFFFFFu;
  default:
    break;
  }
  // R2 codes minus one are a truth table over (pen, dest) bits.
  int table  = rop2 - 1;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i)
    if (table & (1 << i))
      r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dst : ~dst);
  return r & 0x00FFFFFFu;
}

BrushPainter MakeBrushPainter(const DrawContext &ctx, HBRUSH hbr) {
  BrushPainter b;
  auto *obj = FindGdiObjectAs<BrushObject>(hbr, OBJ_BRUSH);
  if (!obj || obj->style == BS_NULL)
    return b;
  b.null     = false;
  b.orgX     = ctx.dc->s.brushOrgX;
  b.orgY     = ctx.dc->s.brushOrgY;
  b.screenDX = ctx.screenDX;
  b.screenDY = ctx.screenDY;
  if (obj->style == BS_PATTERN && obj->patternWidth > 0 &&
      obj->patternHeight > 0 &&
      obj->pattern.size() ==
          size_t(obj->patternWidth) * size_t(obj->patternHeight)) {
    try {
      b.patColors.resize(obj->pattern.size());
      for (size_t i = 0; i < obj->pattern.size(); ++i)
        b.patColors[i] = DeviceRGB(obj->pattern[i] & 0x00FFFFFFu);
      b.pat = obj;
      return b;
    } catch (const std::bad_alloc &) {
      // fall back to a solid brush of the pattern's first colour
      b.solid = obj->pattern.empty() ? 0 : DeviceRGB(obj->pattern[0]);
      return b;
    }
  }
  b.solid = DeviceColor(ctx.dc, obj->color);
  return b;
}

void FillSurfaceRect(const DrawContext &ctx, const IRect &r,
                     const BrushPainter &brush, uint8_t rop) {
  bool usesPattern = ((rop >> 4) ^ rop) & 0x0F;
  if (brush.null && usesPattern)
    return;
  for (const IRect &c : ctx.clip.Rects()) {
    IRect i = c.Intersect(r);
    if (i.Empty())
      continue;
    for (int y = i.top; y < i.bottom; ++y) {
      uint32_t *row = &ctx.At(0, y);
      if (rop == 0xF0 && !brush.pat) {
        std::fill(row + i.left, row + i.right, brush.solid);
        continue;
      }
      if (rop == 0xF0) {
        // A pattern copy: walk the pattern row instead of dividing per pixel.
        int w  = brush.pat->patternWidth;
        int sx = ((i.left + brush.screenDX - brush.orgX) % w + w) % w;
        int h  = brush.pat->patternHeight;
        int sy = ((y + brush.screenDY - brush.orgY) % h + h) % h;
        const uint32_t *prow = &brush.patColors[size_t(sy) * size_t(w)];
        for (int x = i.left; x < i.right; ++x) {
          row[x] = prow[sx];
          if (++sx == w)
            sx = 0;
        }
        continue;
      }
      for (int x = i.left; x < i.right; ++x)
        row[x] = Rop3(rop, usesPattern ? brush.At(x, y) : 0, 0, row[x]);
    }
  }
}

void PlotPixel(const DrawContext &ctx, int sx, int sy, uint32_t color,
               int rop2) {
  if (!ctx.clip.Contains(sx, sy))
    return;
  uint32_t &p = ctx.At(sx, sy);
  p           = Rop2(rop2, color, p);
}

} // namespace win16::gdi

namespace {

// The rop3 whose result for pattern and destination is rop2's for pen
// and destination, so brush interiors follow the DC's drawing mode.
uint8_t Rop3FromRop2(int rop2) {
  int table = rop2 - 1;
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    int k = ((i & 4) ? 2 : 0) | (i & 1);
    if (table & (1 << k))
      r |= uint8_t(1 << i);
  }
  return r;
}

IRect Normalized(int l, int t, int r, int b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

IRect FromRECT(LPCRECT rc) {
  return {rc->left, rc->top, rc->right, rc->bottom};
}

struct PenPainter {
  bool null      = true;
  uint32_t color = 0;
  int width      = 1;
};

PenPainter MakePenPainter(const DrawContext &ctx) {
  PenPainter p;
  auto *pen = FindGdiObjectAs<PenObject>(ctx.dc->s.pen, OBJ_PEN);
  if (!pen || pen->style == PS_NULL)
    return p;
  p.null  = false;
  p.color = DeviceColor(ctx.dc, pen->color);
  p.width = std::max(1, pen->width);
  return p;
}

// One pen dot: a width x width square for wide pens.
void PenDot(const DrawContext &ctx, const PenPainter &pen, int sx, int sy) {
  int rop2 = ctx.dc->s.rop2;
  if (pen.width == 1) {
    PlotPixel(ctx, sx, sy, pen.color, rop2);
    return;
  }
  int h = pen.width / 2;
  for (int dy = 0; dy < pen.width; ++dy)
    for (int dx = 0; dx < pen.width; ++dx)
      PlotPixel(ctx, sx - h + dx, sy - h + dy, pen.color, rop2);
}

// Bresenham from (x0, y0) to (x1, y1), surface coordinates, the end point
// left out as Windows leaves it out.
void DrawLine(const DrawContext &ctx, const PenPainter &pen, int x0, int y0,
              int x1, int y1) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    PenDot(ctx, pen, x0, y0);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// The start of Rectangle and Ellipse: false when there is nothing to draw,
// with *result the call's answer (FALSE for a handle that names no DC,
// TRUE when nothing would show); else *box is the shape in surface
// coordinates.
bool BeginShape(HDC hdc, int left, int top, int right, int bottom,
                DrawContext &ctx, IRect *box, BOOL *result) {
  *result = FindDC(hdc) ? TRUE : FALSE;
  if (!*result || !BeginDraw(hdc, ctx))
    return false;
  *box = Normalized(left, top, right, bottom).Offset(ctx.ox, ctx.oy);
  return !box->Empty();
}

} // namespace

int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DrawContext ctx;
  if (!lprc || !BeginDraw(hdc, ctx))
    return 0;
  IRect r = FromRECT(lprc).Offset(ctx.ox, ctx.oy);
  if (r.Empty())
    return 1;
  FillSurfaceRect(ctx, r, MakeBrushPainter(ctx, hbr), 0xF0);
  return 1;
}

int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DrawContext ctx;
  if (!lprc || !BeginDraw(hdc, ctx))
    return 0;
  IRect r = FromRECT(lprc).Offset(ctx.ox, ctx.oy);
  if (r.Empty())
    return 1;
  BrushPainter b = MakeBrushPainter(ctx, hbr);
  FillSurfaceRect(ctx, {r.left, r.top, r.right, r.top + 1}, b, 0xF0);
  FillSurfaceRect(ctx, {r.left, r.bottom - 1, r.right, r.bottom}, b, 0xF0);
  FillSurfaceRect(ctx, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, b, 0xF0);
  FillSurfaceRect(ctx, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, b,
                  0xF0);
  return 1;
}

void InvertRect(HDC hdc, LPCRECT lprc) {
  DrawContext ctx;
  if (!lprc || !BeginDraw(hdc, ctx))
    return;
  FillSurfaceRect(ctx, FromRECT(lprc).Offset(ctx.ox, ctx.oy), BrushPainter{},
                  0x55);
}

void DrawFocusRect(HDC hdc, LPCRECT lprc) {
  DrawContext ctx;
  if (!lprc || !BeginDraw(hdc, ctx))
    return;
  IRect r = FromRECT(lprc).Offset(ctx.ox, ctx.oy);
  if (r.Empty())
    return;
  // Every other pixel of the outline, by the parity of its position in the
  // rectangle, each inverted once (corners too), so a second call undoes
  // the first.
  auto dot = [&](int x, int y) {
    if (((x - r.left) + (y - r.top)) & 1)
      return;
    PlotPixel(ctx, x, y, 0x00FFFFFFu, R2_XORPEN);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top)
      dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left)
      dot(r.right - 1, y);
  }
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD dwRop) {
  DrawContext ctx;
  if (!BeginDraw(hdc, ctx))
    return FALSE;
  uint8_t rop = static_cast<uint8_t>(dwRop >> 16);
  // A PatBlt cannot use a source.
  if ((((rop >> 2) ^ rop) & 0x33) != 0)
    return FALSE;
  IRect r = Normalized(x, y, x + cx, y + cy).Offset(ctx.ox, ctx.oy);
  FillSurfaceRect(ctx, r, MakeBrushPainter(ctx, ctx.dc->s.brush), rop);
  return TRUE;
}

BOOL BitBlt(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int xSrc,
            int ySrc, DWORD dwRop) {
  DrawContext dst;
  if (!BeginDraw(hdcDest, dst))
    return FALSE;
  uint8_t rop    = static_cast<uint8_t>(dwRop >> 16);
  bool usesSrc   = (((rop >> 2) ^ rop) & 0x33) != 0;
  BrushPainter b = MakeBrushPainter(dst, dst.dc->s.brush);
  if (!usesSrc) {
    IRect r = Normalized(x, y, x + cx, y + cy).Offset(dst.ox, dst.oy);
    FillSurfaceRect(dst, r, b, rop);
    return TRUE;
  }
  DrawContext src;
  if (!BeginDraw(hdcSrc, src) || cx <= 0 || cy <= 0)
    return FALSE;
  // The source block, clipped to its surface, copied out first so that
  // overlapping blits within one surface work.
  int sx0 = xSrc + src.ox, sy0 = ySrc + src.oy;
  IRect srcRect = IRect{sx0, sy0, sx0 + cx, sy0 + cy}.Intersect(
      IRect{0, 0, src.surf->width, src.surf->height});
  if (srcRect.Empty())
    return TRUE;
  std::vector<uint32_t> block;
  try {
    block.resize(size_t(srcRect.right - srcRect.left) *
                 size_t(srcRect.bottom - srcRect.top));
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
  int bw = srcRect.right - srcRect.left;
  for (int yy = srcRect.top; yy < srcRect.bottom; ++yy)
    std::copy_n(&src.At(srcRect.left, yy), bw,
                &block[size_t(yy - srcRect.top) * size_t(bw)]);
  // Destination pixels whose source lies on the surface.
  int ddx = (x + dst.ox) - sx0, ddy = (y + dst.oy) - sy0;
  IRect dr = srcRect.Offset(ddx, ddy);
  for (const IRect &c : dst.clip.Rects()) {
    IRect i = c.Intersect(dr);
    for (int yy = i.top; yy < i.bottom; ++yy) {
      uint32_t *row        = &dst.At(0, yy);
      const uint32_t *srow = &block[size_t(yy - dr.top) * size_t(bw)];
      for (int xx = i.left; xx < i.right; ++xx) {
        uint32_t s = srow[xx - dr.left];
        row[xx] =
            rop == 0xCC ? s : Rop3(rop, b.null ? 0 : b.At(xx, yy), s, row[xx]);
      }
    }
  }
  return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return 0;
  return ExchangePoint(dc->s.curX, dc->s.curY, x, y);
}

BOOL LineTo(HDC hdc, int x, int y) {
  DCObject *dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  DrawContext ctx;
  if (BeginDraw(hdc, ctx)) {
    PenPainter pen = MakePenPainter(ctx);
    if (!pen.null)
      DrawLine(ctx, pen, dc->s.curX + ctx.ox, dc->s.curY + ctx.oy, x + ctx.ox,
               y + ctx.oy);
  }
  dc->s.curX = x;
  dc->s.curY = y;
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DrawContext ctx;
  IRect r;
  BOOL result;
  if (!BeginShape(hdc, left, top, right, bottom, ctx, &r, &result))
    return result;
  PenPainter pen  = MakePenPainter(ctx);
  BrushPainter br = MakeBrushPainter(ctx, ctx.dc->s.brush);
  uint8_t rop     = Rop3FromRop2(ctx.dc->s.rop2);
  if (pen.null) {
    // Without an outline the interior stops where the right and bottom
    // edges would be.
    FillSurfaceRect(ctx, {r.left, r.top, r.right - 1, r.bottom - 1}, br, rop);
    return TRUE;
  }
  int w = std::min(
      {pen.width, (r.right - r.left + 1) / 2, (r.bottom - r.top + 1) / 2});
  w = std::max(w, 1);
  FillSurfaceRect(ctx, {r.left + w, r.top + w, r.right - w, r.bottom - w}, br,
                  rop);
  BrushPainter penBrush;
  penBrush.null  = false;
  penBrush.solid = pen.color;
  // The outline lies inside the rectangle; the four sides never overlap,
  // so XOR drawing modes touch each pixel once.
  FillSurfaceRect(ctx, {r.left, r.top, r.right, r.top + w}, penBrush, rop);
  FillSurfaceRect(
      ctx, {r.left, std::max(r.top + w, r.bottom - w), r.right, r.bottom},
      penBrush, rop);
  FillSurfaceRect(ctx, {r.left, r.top + w, r.left + w, r.bottom - w}, penBrush,
                  rop);
  FillSurfaceRect(
      ctx,
      {std::max(r.left + w, r.right - w), r.top + w, r.right, r.bottom - w},
      penBrush, rop);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DrawContext ctx;
  IRect r;
  BOOL result;
  if (!BeginShape(hdc, left, top, right, bottom, ctx, &r, &result))
    return result;
  PenPainter pen  = MakePenPainter(ctx);
  BrushPainter br = MakeBrushPainter(ctx, ctx.dc->s.brush);
  int rop2        = ctx.dc->s.rop2;
  // The ellipse inscribed in the pixels left..right-1, top..bottom-1:
  // per row, the span of pixel centres inside it.
  double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
  int h = r.bottom - r.top;
  std::vector<int> lo(h), hi(h);
  for (int k = 0; k < h; ++k) {
    double dy = (r.top + k - cy) / b;
    double t  = 1.0 - dy * dy;
    double dx = t > 0 ? a * std::sqrt(t) : 0.0;
    lo[k]     = static_cast<int>(std::ceil(cx - dx - 1e-9));
    hi[k]     = static_cast<int>(std::floor(cx + dx + 1e-9));
    if (lo[k] > hi[k])
      lo[k] = hi[k] = static_cast<int>(std::lround(cx));
  }
  auto inside = [&](int x, int k) {
    return k >= 0 && k < h && x >= lo[k] && x <= hi[k];
  };
  // Only the part inside the clip is walked, however large the box.
  IRect cb = ctx.clip.Bounds();
  int k0 = std::max(0, cb.top - r.top), k1 = std::min(h, cb.bottom - r.top);
  for (int k = k0; k < k1; ++k) {
    int y  = r.top + k;
    int x0 = std::max(lo[k], cb.left), x1 = std::min(hi[k], cb.right - 1);
    for (int x = x0; x <= x1; ++x) {
      bool edge = !inside(x - 1, k) || !inside(x + 1, k) || !inside(x, k - 1) ||
                  !inside(x, k + 1);
      if (edge && !pen.null)
        PlotPixel(ctx, x, y, pen.color, rop2);
      else if (!br.null)
        PlotPixel(ctx, x, y, br.At(x, y), rop2);
    }
  }
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF crColor) {
  DrawContext ctx;
  if (!BeginDraw(hdc, ctx))
    return 0xFFFFFFFFu;
  int sx = x + ctx.ox, sy = y + ctx.oy;
  if (!ctx.clip.Contains(sx, sy))
    return 0xFFFFFFFFu;
  uint32_t c     = DeviceColor(ctx.dc, crColor);
  ctx.At(sx, sy) = c;
  return ColorRefFromRGB(c);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DrawContext ctx;
  if (!BeginDraw(hdc, ctx))
    return 0xFFFFFFFFu;
  int sx = x + ctx.ox, sy = y + ctx.oy;
  if (!ctx.clip.Contains(sx, sy))
    return 0xFFFFFFFFu;
  return ColorRefFromRGB(ctx.At(sx, sy));
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
  auto *icon = FindGdiObjectAs<IconObject>(hIcon, OBJ_ICON);
  DrawContext ctx;
  if (!icon || !BeginDraw(hdc, ctx))
    return FALSE;
  size_t n =
      size_t(std::max(icon->width, 0)) * size_t(std::max(icon->height, 0));
  if (icon->pixels.size() < n)
    return FALSE;
  bool hasMask = icon->transparent.size() >= n;
  for (int k = 0; k < icon->height; ++k)
    for (int j = 0; j < icon->width; ++j) {
      size_t i = size_t(k) * size_t(icon->width) + size_t(j);
      if (hasMask && icon->transparent[i])
        continue;
      PlotPixel(ctx, x + j + ctx.ox, y + k + ctx.oy,
                DeviceRGB(icon->pixels[i] & 0x00FFFFFFu), R2_COPYPEN);
    }
  return TRUE;
}
