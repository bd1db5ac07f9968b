// dib.cpp - device-independent bitmaps onto a DC: StretchDIBits and
// SetDIBitsToDevice for uncompressed 1, 4, 8 and 24-bit DIBs.
//
// Nearest neighbour only (every stretch mode behaves as COLORONCOLOR).
// The work is bounded by the visible destination area: a column map for
// the visible destination columns, then one source row per destination
// row. The header is checked and every source index is kept inside the
// picture, whatever the source rectangle says; that the buffer really
// holds the rows the header describes is the caller's promise, as on
// Windows. Negative destination or source sizes mirror the picture; the
// rectangle then runs from x + width to x (and likewise for y).
#include "gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace win16;
using namespace win16::gdi;

namespace {

struct DibInfo {
  int64_t width = 0, height = 0; // height: absolute
  bool topDown         = false;
  int bits             = 0;
  int64_t stride       = 0;
  uint32_t colors[256] = {}; // device colours of the table
};

bool ReadHeader(DCObject *dc, const BITMAPINFO *info, UINT usage, DibInfo &d) {
  if (!info)
    return false;
  BITMAPINFOHEADER h;
  memcpy(&h, &info->bmiHeader, sizeof h);
  if (h.biSize < 40 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0)
    return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 &&
      h.biBitCount != 24)
    return false;
  d.width   = h.biWidth;
  d.height  = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  d.topDown = h.biHeight < 0;
  d.bits    = h.biBitCount;
  d.stride  = DibRowBytes(d.width, d.bits);
  if (d.bits > 8)
    return true;
  uint32_t maxColors = 1u << d.bits;
  uint32_t n =
      h.biClrUsed != 0 && h.biClrUsed < maxColors ? h.biClrUsed : maxColors;
  const uint8_t *table = reinterpret_cast<const uint8_t *>(info) + h.biSize;
  if (usage == DIB_PAL_COLORS) {
    auto *pal = FindGdiObjectAs<PaletteObject>(dc->s.palette, OBJ_PAL);
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t idx;
      memcpy(&idx, table + 2 * i, 2);
      uint32_t rgb = 0;
      if (pal && idx < pal->entries.size()) {
        const PALETTEENTRY &e = pal->entries[idx];
        rgb = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
      }
      d.colors[i] = DeviceRGB(rgb);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t *q = table + 4 * i; // blue, green, red, reserved
      d.colors[i] =
          DeviceRGB((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
    }
  }
  return true;
}

inline uint32_t FetchPixel(const DibInfo &d, const uint8_t *row, int64_t x) {
  switch (d.bits) {
  case 24: {
    const uint8_t *p = row + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  }
  case 8:
    return d.colors[row[x]];
  case 4:
    return d.colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
  default:
    return d.colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
  }
}

// The SRCCOPY copy of one run of destination pixels whose source columns
// all lie in the picture, made for each bit depth: no per-pixel test of
// the depth, the clip edge or the colour mapping. kMapDirect: 24-bit
// colours go through the palette device's nearest colour.
// kWide: every pixel of the run has a fourth byte behind it inside its
// row, so that it is read in one load.
template <int kBits, bool kMapDirect, bool kWide = false>
void CopyRun(uint32_t *__restrict out, const uint8_t *__restrict src,
             const int64_t *__restrict map, int n,
             const uint32_t *__restrict colors) {
  for (int i = 0; i < n; ++i) {
    int64_t sc = map[i];
    uint32_t p;
    if (kBits == 24) {
      const uint8_t *q = src + sc * 3;
      if (kWide) {
        // Blue, green, red in memory: 0x00RRGGBB as a little-endian word.
        memcpy(&p, q, 4);
        p &= 0x00FFFFFFu;
      } else {
        p = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
      }
      if (kMapDirect)
        p = DeviceRGB(p);
    } else if (kBits == 8) {
      p = colors[src[sc]];
    } else if (kBits == 4) {
      p = colors[(src[sc >> 1] >> ((~sc & 1) << 2)) & 0x0F];
    } else {
      p = colors[(src[sc >> 3] >> (~sc & 7)) & 1];
    }
    out[i] = p;
  }
}

typedef void (*RunCopier)(uint32_t *, const uint8_t *, const int64_t *, int,
                          const uint32_t *);

// The source row of each destination row of a stretch.
struct SourceRows {
  const uint8_t *bits;
  const DibInfo &d;
  int64_t top, dh, sy0, sh, firstRow, rowCount;
  bool flipY;

  // The source row of destination row y, or null where there is none.
  const uint8_t *At(int y) const {
    int64_t t = y - top;
    if (flipY)
      t = dh - 1 - t;
    // Destination rows run top-down; source rows count from the bottom.
    int64_t row = sy0 + sh - 1 - t * sh / dh;
    if (row < 0 || row >= d.height)
      return nullptr;
    if (row < firstRow || row >= firstRow + rowCount)
      return nullptr;
    int64_t memRow = d.topDown ? d.height - 1 - row : row - firstRow;
    return bits + memRow * d.stride;
  }
};

// SRCCOPY: the visible part of the stretch copied run by run.
void CopyVisibleRuns(DrawContext &ctx, const Region &vis, const IRect &box,
                     const std::vector<int64_t> &colMap, const SourceRows &rows,
                     const DibInfo &d, bool mapDirect, bool flipX) {
  // The map is monotonic, so the columns inside the picture are one
  // run of it: the clip edge is found once, not tested per pixel.
  int n    = box.right - box.left;
  int from = 0, to = n;
  while (from < n && colMap[size_t(from)] < 0)
    ++from;
  while (to > from && colMap[size_t(to - 1)] < 0)
    --to;
  RunCopier copy, copyWide;
  switch (d.bits) {
  case 24:
    copy     = mapDirect ? CopyRun<24, true> : CopyRun<24, false>;
    copyWide = mapDirect ? CopyRun<24, true, true> : CopyRun<24, false, true>;
    break;
  case 8:
    copy = copyWide = CopyRun<8, false>;
    break;
  case 4:
    copy = copyWide = CopyRun<4, false>;
    break;
  default:
    copy = copyWide = CopyRun<1, false>;
    break;
  }
  // At 24 bits the columns up to lastWide are read a word at a time;
  // the last one or two of a row without padding are not, as their
  // word would run past the row (and past the buffer on its last row).
  int64_t lastWide = d.bits == 24 ? (d.stride - 4) / 3 : INT64_MAX;
  for (const IRect &c : vis.Rects()) {
    int x0 = std::max(c.left, box.left + from);
    int x1 = std::min(c.right, box.left + to);
    if (x0 >= x1)
      continue;
    // The wide columns are one run at the low or the high end of the
    // source row: at the left of the destination, or the right when
    // mirrored.
    struct Segment {
      int x0, x1;
      RunCopier copy;
    } seg[2];
    int split = x0;
    if (!flipX) {
      while (split < x1 && colMap[size_t(split - box.left)] <= lastWide)
        ++split;
      seg[0] = {x0, split, copyWide};
      seg[1] = {split, x1, copy};
    } else {
      while (split < x1 && colMap[size_t(split - box.left)] > lastWide)
        ++split;
      seg[0] = {x0, split, copy};
      seg[1] = {split, x1, copyWide};
    }
    for (int y = c.top; y < c.bottom; ++y) {
      const uint8_t *src = rows.At(y);
      if (!src)
        continue;
      for (const Segment &g : seg)
        if (g.x0 < g.x1)
          g.copy(&ctx.At(g.x0, y), src, &colMap[size_t(g.x0 - box.left)],
                 g.x1 - g.x0, d.colors);
    }
  }
}

// A rectangle of a DIB call, as its caller gives it: a negative size
// mirrors the picture along that axis.
struct Coords {
  int64_t x, y, w, h;

  bool Empty() const { return w == 0 || h == 0; }
  // Makes both sizes positive, each mirror turning the matching flip.
  void Normalise(bool &flipX, bool &flipY) {
    if (w < 0)
      x += w, w = -w, flipX = !flipX;
    if (h < 0)
      y += h, h = -h, flipY = !flipY;
  }
};

// The pixels of a DIB call: the rows firstRow .. firstRow + rowCount - 1
// (bottom-up numbering) that the buffer holds, and how to read them.
struct DibSource {
  const void *bits;
  const BITMAPINFO *info;
  UINT usage;
  int64_t firstRow, rowCount;
};

// Draws the source rectangle `src` of the DIB into `dst`. Source y counts
// from the bottom row. *rowsInPicture: the source rows inside the picture.
bool DrawDib(HDC hdc, Coords dst, Coords src, const DibSource &dib, DWORD dwRop,
             int64_t *rowsInPicture) {
  DCObject *dc = FindDC(hdc);
  DibInfo d;
  if (!dc || !dib.bits || !ReadHeader(dc, dib.info, dib.usage, d))
    return false;
  if (dst.Empty() || src.Empty()) {
    *rowsInPicture = 0;
    return true;
  }
  bool flipX = false, flipY = false;
  dst.Normalise(flipX, flipY);
  src.Normalise(flipX, flipY);
  int64_t dx0 = dst.x, dy0 = dst.y, dw = dst.w, dh = dst.h;
  int64_t sx0 = src.x, sy0 = src.y, sw = src.w, sh = src.h;
  *rowsInPicture = std::max<int64_t>(0, std::min(sy0 + sh, d.height) -
                                            std::max<int64_t>(sy0, 0));

  DrawContext ctx;
  if (!BeginDraw(hdc, ctx))
    return true;
  IRect dest{int(std::clamp<int64_t>(dx0 + ctx.ox, -(1 << 30), 1 << 30)),
             int(std::clamp<int64_t>(dy0 + ctx.oy, -(1 << 30), 1 << 30)),
             int(std::clamp<int64_t>(dx0 + dw + ctx.ox, -(1 << 30), 1 << 30)),
             int(std::clamp<int64_t>(dy0 + dh + ctx.oy, -(1 << 30), 1 << 30))};
  Region vis = ctx.clip;
  vis.Intersect(dest);
  if (vis.Empty())
    return true;
  IRect box = vis.Bounds();

  // Source column of each visible destination column, or -1 outside the
  // picture.
  std::vector<int64_t> colMap;
  try {
    colMap.resize(size_t(box.right - box.left));
  } catch (const std::bad_alloc &) {
    return false;
  }
  int64_t left = dx0 + ctx.ox, top = dy0 + ctx.oy;
  for (int x = box.left; x < box.right; ++x) {
    int64_t t = x - left;
    if (flipX)
      t = dw - 1 - t;
    int64_t sc                   = sx0 + t * sw / dw;
    colMap[size_t(x - box.left)] = sc >= 0 && sc < d.width ? sc : -1;
  }
  const uint8_t *bits = static_cast<const uint8_t *>(dib.bits);
  uint8_t rop         = static_cast<uint8_t>(dwRop >> 16);
  bool usesPattern    = (((rop >> 4) ^ rop) & 0x0F) != 0;
  BrushPainter brush;
  if (usesPattern)
    brush = MakeBrushPainter(ctx, dc->s.brush);
  bool mapDirect = d.bits == 24 && PaletteDeviceActive();

  SourceRows rows{bits, d, top, dh, sy0, sh, dib.firstRow, dib.rowCount, flipY};
  if (rop == 0xCC) {
    CopyVisibleRuns(ctx, vis, box, colMap, rows, d, mapDirect, flipX);
    return true;
  }

  for (const IRect &c : vis.Rects()) {
    for (int y = c.top; y < c.bottom; ++y) {
      const uint8_t *src = rows.At(y);
      if (!src)
        continue;
      uint32_t *out = &ctx.At(0, y);
      for (int x = c.left; x < c.right; ++x) {
        int64_t sc = colMap[size_t(x - box.left)];
        if (sc < 0)
          continue;
        uint32_t p = FetchPixel(d, src, sc);
        if (mapDirect)
          p = DeviceRGB(p);
        out[x] = Rop3(rop, usesPattern && !brush.null ? brush.At(x, y) : 0, p,
                      out[x]);
      }
    }
  }
  return true;
}

} // namespace

int StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth,
                  int nDestHeight, int XSrc, int YSrc, int nSrcWidth,
                  int nSrcHeight, const void *lpBits,
                  const BITMAPINFO *lpBitsInfo, UINT iUsage, DWORD dwRop) {
  int64_t rows = 0;
  if (!DrawDib(hdc, {XDest, YDest, nDestWidth, nDestHeight},
               {XSrc, YSrc, nSrcWidth, nSrcHeight},
               {lpBits, lpBitsInfo, iUsage, 0, INT64_MAX / 2}, dwRop, &rows))
    return 0;
  return static_cast<int>(std::min<int64_t>(rows, 0x7FFF));
}

int SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc,
                      int YSrc, UINT uStartScan, UINT cScanLines,
                      const void *lpvBits, const BITMAPINFO *lpbmi,
                      UINT fuColorUse) {
  if (cx < 0 || cy < 0)
    return 0;
  int64_t rows = 0;
  if (!DrawDib(hdc, {XDest, YDest, cx, cy}, {XSrc, YSrc, cx, cy},
               {lpvBits, lpbmi, fuColorUse, uStartScan, cScanLines}, SRCCOPY,
               &rows))
    return 0;
  return cScanLines;
}
