// gdi_fixture.cpp - the Canvas test surface.
#include "gdi_fixture.h"

#include <algorithm>

Canvas::Canvas(int w, int h, int ox, int oy, int sx, int sy)
    : w_(w), h_(h), px_(size_t(w) * h, kBackdrop) {
  // The surface borrows px_'s storage, so px_ must not be resized; Fill assigns the same size.
  surf_.pixels = px_.data();
  surf_.width  = w;
  surf_.height = h;
  // The pitch counts pixels, not bytes, matching the index in At.
  surf_.pitch  = w;
  win16::DCTarget t;
  t.surface = &surf_;
  t.originX = ox;
  t.originY = oy;
  t.screenX = sx;
  t.screenY = sy;
  t.clip    = win16::Region(win16::IRect{0, 0, w, h});
  hdc_      = win16::CreateTargetDC(t);
}

Canvas::~Canvas() {
  win16::DestroyTargetDC(hdc_);
}

int Canvas::Count(uint32_t c) const {
  return static_cast<int>(std::count(px_.begin(), px_.end(), c));
}

win16::IRect Canvas::BoundsNot(uint32_t bg) const {
  // Starts inside out, so the first match sets all four edges and no match leaves it empty.
  win16::IRect b{w_, h_, 0, 0};
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (At(x, y) != bg) {
        b.left   = std::min(b.left, x);
        b.top    = std::min(b.top, y);
        // Adding 1 keeps right and bottom exclusive.
        b.right  = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b.Empty() ? win16::IRect{} : b;
}
