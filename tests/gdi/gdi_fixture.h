// gdi_fixture.h - a DC over a pixel buffer of the test's own, so the GDI
// can be driven and its pixels read without any window.
#pragma once

#include "gdi/surface.h"
#include "win16.h"

#include <cstdint>
#include <vector>

// Pixels are 0x00RRGGBB, as on every surface.
constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0, kLtGray = 0x00C0C0C0,
                   kDkGray = 0x00808080, kRed = 0x00FF0000,
                   kBackdrop = 0x00123456; // never drawn by the GDI itself

class Canvas {
public:
  // A w x h buffer filled with kBackdrop; logical (0,0) is surface (ox, oy)
  // and screen (sx, sy).
  Canvas(int w, int h, int ox = 0, int oy = 0, int sx = 0, int sy = 0);
  ~Canvas();
  Canvas(const Canvas &)            = delete;
  Canvas &operator=(const Canvas &) = delete;

  HDC hdc() const { return hdc_; }
  uint32_t At(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  void Fill(uint32_t c) { px_.assign(px_.size(), c); }
  int Count(uint32_t c) const; // pixels of this colour
  // Bounding box of the pixels that are not `bg`; empty when none.
  win16::IRect BoundsNot(uint32_t bg) const;
  int width() const { return w_; }
  int height() const { return h_; }

private:
  int w_, h_;
  std::vector<uint32_t> px_;
  win16::Surface surf_;
  HDC hdc_ = 0;
};

// 0x00RRGGBB of a COLORREF.
inline uint32_t Px(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}
