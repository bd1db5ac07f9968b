// memscreen.cpp - composing a screen in memory, and saving it.
#include "display/memscreen.h"

#include <algorithm>
#include <cstdio>

namespace win16::display {

// Keeps the windows in a list, top first, and draws them into one pixel buffer on demand. Calls
// that can alter the picture set stale_, and Compose redraws when that is set, or when the desktop
// colour or buffer size differs. Handles given out are the addresses of list entries, looked up
// again on use, so an unknown one changes nothing. SaveScreenBmp works on its own from a finished
// surface.
void MemoryScreen::SetSize(int cx, int cy) {
  if (cx == cx_ && cy == cy_)
    return;
  cx_    = cx;
  cy_    = cy;
  stale_ = true;
}

MemoryScreen::Win *MemoryScreen::Find(void *native) {
  for (auto &w : wins_)
    if (w.get() == native)
      return w.get();
  return nullptr;
}

void *MemoryScreen::Create(int x, int y, int cx, int cy) {
  auto w  = std::make_unique<Win>();
  w->rect = {x, y, x + cx, y + cy};
  Win *p  = w.get();
  // A new window goes on top. It is hidden and has no surface, so the picture stays as it was and
  // stale_ needs no change.
  wins_.insert(wins_.begin(), std::move(w));
  return p;
}

void MemoryScreen::Destroy(void *native) {
  wins_.erase(std::remove_if(wins_.begin(), wins_.end(),
                             [native](const std::unique_ptr<Win> &w) {
                               return w.get() == native;
                             }),
              wins_.end());
  stale_ = true;
}

void MemoryScreen::SetRect(void *native, int x, int y, int cx, int cy) {
  if (Win *w = Find(native)) {
    w->rect = {x, y, x + cx, y + cy};
    stale_  = true;
  }
}

void MemoryScreen::Show(void *native, bool show) {
  if (Win *w = Find(native)) {
    w->shown = show;
    stale_   = true;
  }
}

// Moving an entry out leaves a null in wins_, which the tests on w skip, so a handle listed twice
// is placed once. With windows A, B, C and the list C, A the result is C, A, B.
void MemoryScreen::SetStacking(void *const *topFirst, int count) {
  std::vector<std::unique_ptr<Win>> order;
  order.reserve(wins_.size());
  for (int i = 0; i < count; ++i)
    for (auto &w : wins_)
      if (w && w.get() == topFirst[i]) {
        order.push_back(std::move(w));
        break;
      }
  for (auto &w : wins_) // windows the list left out stay below, in order
    if (w)
      order.push_back(std::move(w));
  wins_  = std::move(order);
  stale_ = true;
}

void MemoryScreen::Present(void *native, const Surface &surface) {
  if (Win *w = Find(native)) {
    // Only the address is kept and the pixels are read in Compose, so the surface must live until
    // another replaces it or the window is destroyed. Presenting the same surface again still
    // matters, since it marks the picture stale.
    w->surface = &surface;
    stale_     = true;
  }
}

void MemoryScreen::SetOutline(const IRect *frame) {
  outlined_ = frame != nullptr;
  if (frame)
    outline_ = *frame;
  stale_ = true;
}

void *MemoryScreen::WindowAt(int x, int y) const {
  for (const auto &w : wins_) // top first
    if (w->shown && w->rect.Contains(x, y))
      return w.get();
  return nullptr;
}

IRect MemoryScreen::RectOf(void *native) const {
  for (const auto &w : wins_)
    if (w.get() == native)
      return w->rect;
  return {};
}

const Surface &MemoryScreen::Compose(uint32_t desktop, bool *changed) {
  size_t n   = size_t(cx_) * size_t(cy_);
  // The size test also forces a redraw when the buffer does not yet match the screen.
  bool again = stale_ || desktop != desktop_ || pixels_.size() != n;
  if (changed)
    *changed = again;
  if (!again)
    return screen_;
  pixels_.assign(n, desktop);
  // Walks from bottom to top, so upper windows overwrite lower ones.
  for (auto it = wins_.rbegin(); it != wins_.rend(); ++it) {
    const Win &w     = **it;
    const Surface *s = w.surface;
    if (!w.shown || !s || !s->pixels)
      continue;
    int left = w.rect.left, top = w.rect.top;
    // The area drawn follows the surface's size, not the window's rectangle. Clipping keeps the
    // copy inside both buffers: with left at -10, r.left is 0 and src starts at column 10 of the
    // surface.
    IRect r = IRect{left, top, left + s->width, top + s->height}.Intersect(
        {0, 0, cx_, cy_});
    for (int y = r.top; y < r.bottom; ++y) {
      const uint32_t *src =
          s->pixels + size_t(y - top) * s->pitch + (r.left - left);
      std::copy(src, src + (r.right - r.left),
                pixels_.begin() + long(size_t(y) * cx_ + r.left));
    }
  }
  if (outlined_) {
    // A grey frame inverted over the screen: every other pixel, as a
    // halftone brush inverts them.
    IRect o = outline_;
    IRect inner{o.left + kOutlineWidth, o.top + kOutlineWidth,
                o.right - kOutlineWidth, o.bottom - kOutlineWidth};
    IRect r = o.Intersect({0, 0, cx_, cy_});
    // The inversion always starts from freshly drawn pixels, so an outline that moved leaves no
    // trace of its old place.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!inner.Contains(x, y) && ((x + y) & 1) == 0)
          pixels_[size_t(y) * cx_ + x] ^= 0xFFFFFFu;
  }
  // Set again after each redraw because assign may have moved the buffer. A copy of the surface
  // kept from an earlier call can therefore point at freed pixels.
  screen_  = Surface{pixels_.data(), cx_, cy_, cx_};
  desktop_ = desktop;
  stale_   = false;
  return screen_;
}

bool SaveScreenBmp(const Surface &screen, int n, const char *path) {
  int cx = screen.width * n, cy = screen.height * n;
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  uint32_t stride = uint32_t((cx * 3 + 3) & ~3);
  uint32_t image  = stride * uint32_t(cy);
  FILE *f         = fopen(path, "wb");
  if (!f)
    return false;
  // Bytes go out one at a time, lowest first, so the file is the same whatever the machine's byte
  // order.
  auto u16 = [f](uint16_t v) { fputc(v & 0xFF, f), fputc(v >> 8, f); };
  auto u32 = [f](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      fputc((v >> (8 * i)) & 0xFF, f);
  };
  u16(0x4D42);          // bfType "BM"
  u32(54 + image);      // bfSize
  u32(0);               // bfReserved1, bfReserved2
  u32(54);              // bfOffBits
  u32(40);              // biSize
  u32(uint32_t(cx));    // biWidth
  u32(uint32_t(cy));    // biHeight (bottom-up)
  u16(1);               // biPlanes
  u16(24);              // biBitCount
  u32(0);               // biCompression
  u32(image);           // biSizeImage
  u32(3780), u32(3780); // 96 pixels per inch
  u32(0), u32(0);       // biClrUsed, biClrImportant
  // The padding bytes stay zero, as the loop below writes only the first cx * 3.
  std::vector<uint8_t> row(stride, 0);
  for (int y = cy - 1; y >= 0; --y) {
    for (int x = 0; x < cx; ++x) {
      // Dividing repeats each source pixel: at n = 2, output columns 6 and 7 both read column 3.
      uint32_t p     = screen.pixels[size_t(y / n) * screen.pitch + x / n];
      row[x * 3]     = uint8_t(p);
      row[x * 3 + 1] = uint8_t(p >> 8);
      row[x * 3 + 2] = uint8_t(p >> 16);
    }
    fwrite(row.data(), 1, stride, f);
  }
  // The stream's error flag must be read before fclose ends the stream. fclose runs either way and
  // can itself fail while flushing the last bytes.
  bool ok = !ferror(f);
  return fclose(f) == 0 && ok;
}

} // namespace win16::display
