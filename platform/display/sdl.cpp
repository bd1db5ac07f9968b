// sdl.cpp - the SDL2 display: a real, borderless SDL window for every
// top-level window, whose frame and caption USER draws itself.
//
// All SDL calls stay on the one thread. Mouse positions are taken from
// the global mouse state, so that dragging a window by its caption sees
// screen coordinates that do not move with the window.
//
// This file is the backend and its slots; SDL's events become ours in
// sdlevents.cpp, and what one system needs of its own is in sdlx11.cpp
// (X: the connection probe, the pointer grab, the window manager's
// properties, 8-bit drawing, the drop target) or sdlwin32.cpp (Windows:
// the system's own messages, Explorer's drops).
#include "display/sdlpriv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win16::display::sdl {

std::map<SDL_Window *, SDL_Rect> g_places;
bool g_noWM    = true;
bool g_wayland = false;

namespace {

bool g_started = false;
// Windows shown without being activated (a menu popup): without a window
// manager SDL gives a newly shown window the X focus anyway, so the focus
// goes back and the focus this window gets is not reported as activation.
std::set<SDL_Window *> g_unasked;
// The window we last gave the X focus, and when: focus reports about other
// windows that come soon after are answers to older requests, and acting
// on them would bounce the focus between windows.
SDL_Window *g_asked = nullptr;
Uint32 g_askedAt    = 0;

void AskFocus(SDL_Window *w) {
  g_asked   = w;
  g_askedAt = SDL_GetTicks();
  SDL_SetWindowInputFocus(w);
}

} // namespace

bool StaleFocus(SDL_Window *w) {
  if (!w || g_unasked.count(w) || SDL_GetKeyboardFocus() != w)
    return true;
  return w != g_asked && SDL_GetTicks() - g_askedAt < 500;
}

// Logical pixels to device pixels and back (rounding down, also left of
// and above the screen's origin).
int Dev(int v) {
  return v * Scale();
}

int Logical(int v) {
  int n = Scale();
  return v >= 0 ? v / n : -((-v + n - 1) / n);
}

WindowId IdOf(Uint32 windowID) {
  SDL_Window *w = SDL_GetWindowFromID(windowID);
  if (!w)
    return 0;
  return WindowId(SDL_GetWindowData(w, "id"));
}

namespace {

bool Start(int, int, std::string *error) {
  if (!SystemStart(error))
    return false;
  bool asked = ScaleFromEnvironment(false) != 0; // WIN16_SCALE
  int n      = ScaleFromEnvironment(true);
  SetScale(n ? n : DesktopScale(), !asked);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A window surface drawn through a renderer makes SDL re-create the
  // native window on first use, at a stale place; blit to it directly.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error)
      *error = SDL_GetError();
    SystemStopped();
    return false;
  }
  SDL_StartTextInput();
  SystemStarted();
  const char *driver = SDL_GetCurrentVideoDriver();
  g_wayland          = driver && strcmp(driver, "wayland") == 0;
  g_noWM             = !WindowManagerRuns();
  g_started          = true;
  return true;
}

void Stop() {
  SystemStopping();
  if (g_started)
    SDL_Quit();
  g_started = false;
  SystemStopped();
}

void ScreenSize(int *cx, int *cy) {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
    *cx = m.w;
    *cy = m.h;
  } else {
    *cx = 640;
    *cy = 480;
  }
}

void *CreateWin(WindowId id, const char *title, int x, int y, int cx, int cy,
                bool taskbar, void *ownerNative) {
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (!taskbar)
    flags |= SDL_WINDOW_SKIP_TASKBAR;
  SDL_Rect r{Dev(x), Dev(y), Dev(std::max(cx, 1)), Dev(std::max(cy, 1))};
  SDL_Window *w = SDL_CreateWindow(title, r.x, r.y, r.w, r.h, flags);
  if (!w)
    return nullptr;
  SDL_SetWindowData(w, "id", reinterpret_cast<void *>(id));
  SDL_SetWindowData(w, "owner", ownerNative);
  g_places[w] = r;
  StartDropTarget(w);
  SetIdentity(w);
  return w;
}

void DestroyWin(void *native) {
  ForgetWindow(static_cast<SDL_Window *>(native));
  if (g_asked == native)
    g_asked = nullptr;
  g_places.erase(static_cast<SDL_Window *>(native));
  g_unasked.erase(static_cast<SDL_Window *>(native));
  SDL_DestroyWindow(static_cast<SDL_Window *>(native));
}

// Puts the native window where USER has it, if it is not there.
void ApplyPlace(SDL_Window *w) {
  auto it = g_places.find(w);
  if (it == g_places.end())
    return;
  const SDL_Rect &r = it->second;
  int ow, oh;
  SDL_GetWindowSize(w, &ow, &oh);
  if (ow != r.w || oh != r.h)
    SDL_SetWindowSize(w, r.w, r.h);
  // SDL's idea of the place may be stale, so always tell the server.
  SDL_SetWindowPosition(w, r.x, r.y);
}

void SetRect(void *native, int x, int y, int cx, int cy) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  g_places[w] =
      SDL_Rect{Dev(x), Dev(y), Dev(std::max(cx, 1)), Dev(std::max(cy, 1))};
  ApplyPlace(w);
}

void ShowWin(void *native, bool show) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (show) {
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED)
      SDL_RestoreWindow(w);
    // Make the window's surface while it is still hidden (SDL may make a
    // new native window for it), then place it, then map it.
    SDL_GetWindowSurface(w);
    SetIdentity(w); // again, in case SDL made a new native window
    ApplyPlace(w);
    SDL_Window *had = SDL_GetKeyboardFocus();
    if (!had || had == w)
      had = g_asked; // SDL may not know the focus between two reports
    SDL_ShowWindow(w);
    // USER activates the window right after (ActivateWin) if it should;
    // until then the focus SDL gives a newly shown window is not asked for.
    g_unasked.insert(w);
    if (had && had != w && (SDL_GetWindowFlags(had) & SDL_WINDOW_SHOWN))
      AskFocus(had);
  } else
    SDL_HideWindow(w);
}

bool MinimizeWin(void *native) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  // Without a window manager (as under a bare X server) nothing would
  // happen: then the caller keeps the window as an icon of its own.
  g_noWM = !WindowManagerRuns();
  if (g_noWM)
    return false;
  // A window shown minimized from hidden is mapped first: the window
  // manager iconifies only windows it manages.
  if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) {
    SDL_GetWindowSurface(w);
    SetIdentity(w);
    ApplyPlace(w);
    SDL_ShowWindow(w);
  }
  SDL_MinimizeWindow(w);
  return true;
}

void ActivateWin(void *native) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
    return;
  g_unasked.erase(w);
  SDL_RaiseWindow(w);
  AskFocus(w);
}

void SetTitle(void *native, const char *utf8) {
  SDL_SetWindowTitle(static_cast<SDL_Window *>(native), utf8);
}

void SetIcon(void *native, const IconImage &icon) {
  if (!icon.pixels || icon.width <= 0 || icon.height <= 0)
    return;
  SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height,
                                                  32, SDL_PIXELFORMAT_ARGB8888);
  if (!s)
    return;
  for (int y = 0; y < icon.height; ++y) {
    uint32_t *row = reinterpret_cast<uint32_t *>(
        static_cast<uint8_t *>(s->pixels) + y * s->pitch);
    for (int x = 0; x < icon.width; ++x) {
      size_t i = size_t(y) * icon.width + x;
      bool t   = icon.transparent && icon.transparent[i];
      row[x]   = t ? 0 : (0xFF000000u | icon.pixels[i]);
    }
  }
  SDL_SetWindowIcon(static_cast<SDL_Window *>(native), s);
  SDL_FreeSurface(s);
}

void Present(void *native, const Surface &surface, const IRect &dirty) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (!surface.pixels)
    return;
  IRect c = dirty.Intersect({0, 0, surface.width, surface.height});
  if (c.Empty())
    return;
  SDL_Surface *ws = SDL_GetWindowSurface(w);
  if ((!ws || ws->format->BytesPerPixel == 1) && PresentNative(w, surface, c))
    return;
  if (!ws)
    return;
  int n = Scale();
  SDL_Rect r{c.left, c.top, c.right - c.left, c.bottom - c.top};
  SDL_Rect d{Dev(r.x), Dev(r.y), Dev(r.w), Dev(r.h)};
  SDL_Surface *src = nullptr;
  std::vector<uint32_t> big;
  if (n == 1) {
    src = SDL_CreateRGBSurfaceWithFormatFrom(
        surface.pixels, surface.width, surface.height, 32, surface.pitch * 4,
        SDL_PIXELFORMAT_RGB888);
  } else {
    // Every logical pixel becomes n x n device pixels: nearest neighbour,
    // done here so that no filter of SDL's can blur them.
    try {
      big.resize(size_t(d.w) * size_t(d.h));
    } catch (const std::bad_alloc &) {
      return;
    }
    for (int y = 0; y < r.h; ++y) {
      const uint32_t *in =
          surface.pixels + size_t(r.y + y) * surface.pitch + r.x;
      uint32_t *out = big.data() + size_t(y) * n * d.w;
      for (int x = 0; x < r.w; ++x)
        std::fill_n(out + x * n, n, in[x]);
      for (int k = 1; k < n; ++k)
        std::copy_n(out, d.w, out + size_t(k) * d.w);
    }
    src = SDL_CreateRGBSurfaceWithFormatFrom(big.data(), d.w, d.h, 32, d.w * 4,
                                             SDL_PIXELFORMAT_RGB888);
  }
  if (!src)
    return;
  SDL_Rect from = n == 1 ? r : SDL_Rect{0, 0, d.w, d.h};
  SDL_Rect to   = d;
  SDL_BlitSurface(src, &from, ws, &to);
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurfaceRects(w, &d, 1);
}

// Every cursor, the stock ones too, is a colour cursor made from its
// pixels, so the pointer looks the same on every desktop. It is magnified
// by the display's scale like every window's pixels.
void SetCursorShape(const IconObject *c) {
  static std::map<std::pair<const IconObject *, int>, SDL_Cursor *> made;
  if (!c) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_Cursor *&cur = made[{c, Scale()}];
  if (!cur && c->width > 0 && c->height > 0) {
    int n          = Scale();
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(
        0, c->width * n, c->height * n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      for (int y = 0; y < c->height * n; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(
            static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < c->width * n; ++x) {
          size_t i = size_t(y / n) * c->width + x / n;
          bool t   = i >= c->pixels.size() ||
                   (i < c->transparent.size() && c->transparent[i]);
          row[x] = t ? 0 : (0xFF000000u | c->pixels[i]);
        }
      }
      cur = SDL_CreateColorCursor(s, c->hotX * n, c->hotY * n);
      SDL_FreeSurface(s);
    }
  }
  if (cur)
    SDL_SetCursor(cur);
  SDL_PumpEvents(); // shows it now, also while the program is busy
}

void SetClipboard(const char *utf8) {
  SDL_SetClipboardText(utf8 ? utf8 : "");
}

bool GetClipboard(char **utf8) {
  if (!SDL_HasClipboardText())
    return false;
  char *t = SDL_GetClipboardText();
  if (!t)
    return false;
  size_t n = strlen(t);
  *utf8    = static_cast<char *>(malloc(n + 1));
  if (*utf8)
    memcpy(*utf8, t, n + 1);
  SDL_free(t);
  return *utf8 != nullptr;
}

// sdl:x8, a 256-colour palette device.
bool ParseOptions(const char *options, int *, int *, bool *pal) {
  *pal = strcmp(options, "x8") == 0;
  return *pal;
}

Backend MakeSdl() {
  Backend b;
  b.name             = "sdl";
  b.parseOptions     = ParseOptions;
  b.start            = Start;
  b.stop             = Stop;
  b.screenSize       = ScreenSize;
  b.createWindow     = CreateWin;
  b.destroyWindow    = DestroyWin;
  b.setWindowRect    = SetRect;
  b.showWindow       = ShowWin;
  b.minimizeWindow   = MinimizeWin;
  b.activateWindow   = ActivateWin;
  b.setTitle         = SetTitle;
  b.setIcon          = SetIcon;
  b.present          = Present;
  b.nextEvent        = NextEvent;
  b.setCursor        = SetCursorShape;
  b.setClipboardText = SetClipboard;
  b.getClipboardText = GetClipboard;
  FillSystemSlots(&b); // available, the pointer grab, the outline, drops
  return b;
}

} // namespace
} // namespace win16::display::sdl

namespace win16::display {

const Backend kSdlBackend = sdl::MakeSdl();

} // namespace win16::display
