// memscreen.h - a screen in memory, composed from the windows' pixels.
//
// A backend without real windows (the headless screen; any display that
// draws one picture of the whole screen) keeps its native windows here:
// where each stands, whether it is shown, the surface it was last
// presented with and the stacking order. Compose() lays them over the
// desktop, bottom to top, in logical pixels.
#pragma once

#include "display/display.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace win16::display {

class MemoryScreen {
public:
  // The screen's size in logical pixels.
  void SetSize(int cx, int cy);

  // The native-window slots of a backend, on this screen.
  void *Create(int x, int y, int cx, int cy);
  void Destroy(void *native);
  void SetRect(void *native, int x, int y, int cx, int cy);
  void Show(void *native, bool show);
  void SetStacking(void *const *topFirst, int count);
  void Present(void *native, const Surface &surface);

  // The desktop in `desktop` and every shown window over it, and a move
  // outline over all; composed again only when something changed since
  // the last time, which *changed tells.
  const Surface &Compose(uint32_t desktop, bool *changed = nullptr);
  // The outline of a window being moved (null: none).
  void SetOutline(const IRect *frame);
  // The outline's width: the frame of a 3.1 window.
  static constexpr int kOutlineWidth = 4;

  // The shown window on top at logical point x, y; null for the desktop.
  void *WindowAt(int x, int y) const;
  // Where a window stands; empty for one not on this screen.
  IRect RectOf(void *native) const;

private:
  struct Win {
    IRect rect;
    bool shown             = false;
    const Surface *surface = nullptr;
  };
  Win *Find(void *native);

  std::vector<std::unique_ptr<Win>> wins_; // top first
  std::vector<uint32_t> pixels_;
  Surface screen_;
  int cx_ = 640, cy_ = 480;
  uint32_t desktop_ = 0;
  bool stale_       = true;
  bool outlined_    = false;
  IRect outline_;
};

// Fills a backend's window slots (createWindow, destroyWindow,
// setWindowRect, showWindow, setStacking, present), its move outline and
// its composed screen with `screen`'s.
template <MemoryScreen &screen> void UseMemoryScreen(Backend &b) {
  b.createWindow  = [](WindowId, const char *, int x, int y, int cx, int cy,
                      bool, void *) { return screen.Create(x, y, cx, cy); };
  b.destroyWindow = [](void *native) { screen.Destroy(native); };
  b.setWindowRect = [](void *native, int x, int y, int cx, int cy) {
    screen.SetRect(native, x, y, cx, cy);
  };
  b.showWindow  = [](void *native, bool show) { screen.Show(native, show); };
  b.setStacking = [](void *const *topFirst, int count) {
    screen.SetStacking(topFirst, count);
  };
  b.present = [](void *native, const Surface &surface, const IRect &) {
    screen.Present(native, surface);
  };
  // No window manager moves a window here: the drag shows an outline.
  b.showMoveOutline = [](const IRect *frame) {
    screen.SetOutline(frame);
    return true;
  };
  b.composedScreen = [](uint32_t desktop) { return &screen.Compose(desktop); };
}

// Writes a screen as a 24-bit bottom-up BMP, each logical pixel as
// scale x scale pixels; false when the file cannot be written whole.
bool SaveScreenBmp(const Surface &screen, int scale, const char *path);

} // namespace win16::display
