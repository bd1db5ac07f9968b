// canvas.cpp - the page's display: its native windows on a MemoryScreen,
// composed and put on the page's <canvas> before each wait, and the
// page's input.
//
// Built only with emscripten. The page's script (web/pre.js) makes the
// canvas and listens to it; it hands every event to the canvas_* calls
// below, which only queue it, and the wait gives the browser its turn
// (ASYNCIFY) until something is queued. No window manager runs, so a
// minimized window is an icon USER draws. The canvas has one pixel for
// each logical pixel; the page shows it Scale() times as large in device
// pixels, without smoothing.
#include "display/display.h"
#include "hooks.h"
#include "display/memscreen.h"
#include "win16.h"

#include <algorithm>
#include <deque>
#include <emscripten.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace win16::display {
namespace {

std::deque<Event> g_queue;
MemoryScreen g_screen;

// The native windows' ids, and which of them are main windows: a drop
// outside every window goes to the last main window made.
struct Native {
  void *native;
  WindowId id;
  bool main;
};
std::vector<Native> g_natives;

void *CreateWin(WindowId id, const char *, int x, int y, int cx, int cy,
                bool taskbar, void *) {
  void *native = g_screen.Create(x, y, cx, cy);
  g_natives.push_back({native, id, taskbar});
  return native;
}

void DestroyWin(void *native) {
  g_natives.erase(
      std::remove_if(g_natives.begin(), g_natives.end(),
                     [native](const Native &n) { return n.native == native; }),
      g_natives.end());
  g_screen.Destroy(native);
}

// The session ends for the unowned window that owns the active one.
HWND MainWindow() {
  HWND h = GetActiveWindow();
  while (HWND o = h ? GetWindow(h, GW_OWNER) : 0)
    h = o;
  return h;
}

// The program saves what it keeps, as at the end of a session, and goes
// on.
void EndSession() {
  if (HWND h = MainWindow())
    SendMessage(h, WM_ENDSESSION, TRUE, 0);
}

std::vector<uint32_t> g_rgba;    // the screen as the canvas takes it
bool g_shown = false;            // the canvas holds the last composition
std::vector<std::string> g_drop; // the names of the drop being made
bool g_keys[256] = {};           // virtual keys held, let go when focus goes
// A page can be closed or reloaded at any moment without the program
// hearing of it in time to save: so the settings are saved as at the end
// of a session soon after each press of the user's ends.
double g_inputEnded = -1; // when the last button or key went up; -1: saved

void SaveSoon() {
  g_inputEnded = emscripten_get_now();
}

// clang-format off
EM_JS(int, JsStart, (), {
  if (typeof document === 'undefined' || !Module.vestrolaCanvasStart)
    return 0;
  return Module.vestrolaCanvasStart() ? 1 : 0;
});

EM_JS(void, JsViewport, (int *cx, int *cy), {
  var v = Module.vestrolaViewport();
  HEAP32[cx >> 2] = v[0];
  HEAP32[cy >> 2] = v[1];
});

EM_JS(void, JsRealScreen, (int *cx, int *cy), {
  var d = window.devicePixelRatio || 1;
  HEAP32[cx >> 2] = Math.round(screen.width * d);
  HEAP32[cy >> 2] = Math.round(screen.height * d);
});

EM_JS(double, JsPixelRatio, (), {
  return (typeof window !== 'undefined' && window.devicePixelRatio) || 1;
});

EM_JS(void, JsPut, (const uint8_t *rgba, int cx, int cy, int scale), {
  Module.vestrolaPut(HEAPU8.subarray(rgba, rgba + cx * cy * 4), cx, cy, scale);
});

EM_JS(void, JsCursor, (const uint8_t *rgba, int cx, int cy, int hx, int hy,
                       int scale), {
  Module.vestrolaCursor(rgba ? HEAPU8.subarray(rgba, rgba + cx * cy * 4) : null,
                        cx, cy, hx, hy, scale);
});

// The program's wait: up to ms milliseconds, ended early by input, so
// that a press is answered at once rather than at the next tick.
EM_ASYNC_JS(void, JsWait, (int ms), {
  await new Promise(function(resolve) {
    var timer;
    function wake() {
      clearTimeout(timer);
      Module.vestrolaWake = null;
      resolve();
    }
    timer               = setTimeout(wake, ms);
    Module.vestrolaWake = wake;
  });
});

EM_JS(void, JsWake, (), {
  if (Module.vestrolaWake)
    Module.vestrolaWake();
});

EM_JS(void, JsEnded, (int code), {
  if (Module.vestrolaEnded) Module.vestrolaEnded(code);
});

EM_JS(void, JsFileCompleted, (const char *path, int output), {
  Module.vestrolaFileCompleted(UTF8ToString(path), output != 0);
});

// Waits for the browser's storage to take the file as written.
EM_ASYNC_JS(int, JsWriteKept, (int fd), {
  return (await Module.vestrolaWriteKept(fd)) ? 1 : 0;
});
// clang-format on

// The fallback face for the scripts the packaged faces lack, fetched from
// beside the page the first time a character needs it, so that the first
// load stays small.
const char kFallbackUrl[] = "fonts/DroidSansFallbackFull.ttf";
const char kFallbackFile[] =
    "/usr/share/fonts/fallback/DroidSansFallbackFull.ttf";

const char *FetchFallbackFace(uint32_t) {
  static bool tried = false;
  if (tried)
    return nullptr;
  tried = true;
  mkdir("/usr/share/fonts/fallback", 0755);
  emscripten_wget(kFallbackUrl, kFallbackFile); // waits for the browser
  struct stat st;
  return stat(kFallbackFile, &st) == 0 && st.st_size > 0 ? kFallbackFile
                                                         : nullptr;
}

void Queue(Event e) {
  e.time = GetTickCount();
  g_queue.push_back(std::move(e));
  JsWake();
}

// The page's viewport in device pixels, a whole number of logical pixels.
void ScreenSize(int *cx, int *cy) {
  JsViewport(cx, cy);
  int n = Scale();
  *cx   = (*cx / n) * n;
  *cy   = (*cy / n) * n;
  if (*cx < 64 * n)
    *cx = 64 * n;
  if (*cy < 64 * n)
    *cy = 64 * n;
}

bool Start(int, int, std::string *error) {
  if (!JsStart()) {
    if (error)
      *error = "no page to draw on";
    return false;
  }
  int n = ScaleFromEnvironment(false);
  if (!n) {
    double r = JsPixelRatio();
    n        = int(r + 0.5);
  }
  SetScale(n);
  int cx, cy;
  ScreenSize(&cx, &cy);
  g_screen.SetSize(cx / n, cy / n);
  hooks::fileCompleted = [](const char *path, bool output) {
    JsFileCompleted(path, output);
  };
  hooks::writeKept    = [](int fd) { return JsWriteKept(fd) != 0; };
  hooks::fetchFaceFor = FetchFallbackFace;
  return true;
}

void Stop() {
  hooks::fileCompleted = nullptr;
  hooks::writeKept     = nullptr;
  hooks::fetchFaceFor  = nullptr;
}

void RealScreenSize(int *cx, int *cy) {
  JsRealScreen(cx, cy);
}

// 0x00RRGGBB as the canvas takes it: R, G, B, A in memory, opaque.
uint32_t CanvasPixel(uint32_t p) {
  return 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// Puts the composed screen on the canvas when it changed; the page's
// size is followed first.
void Show() {
  int cx, cy;
  ScreenSize(&cx, &cy);
  g_screen.SetSize(cx / Scale(), cy / Scale());
  COLORREF c       = GetSysColor(COLOR_BACKGROUND); // 0x00BBGGRR
  uint32_t desktop = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  bool changed;
  const Surface &screen = g_screen.Compose(desktop, &changed);
  if (!changed && g_shown)
    return;
  size_t n = size_t(screen.width) * size_t(screen.height);
  g_rgba.resize(n);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      g_rgba[size_t(y) * screen.width + x] =
          CanvasPixel(screen.pixels[size_t(y) * screen.pitch + x]);
  JsPut(reinterpret_cast<const uint8_t *>(g_rgba.data()), screen.width,
        screen.height, Scale());
  g_shown = true;
}

bool NextEvent(Event *event, int timeoutMs, int) {
  double start = emscripten_get_now();
  for (;;) {
    if (!g_queue.empty()) {
      *event = g_queue.front();
      g_queue.pop_front();
      return true;
    }
    if (timeoutMs == 0)
      return false;
    if (g_inputEnded >= 0 && emscripten_get_now() - g_inputEnded > 300) {
      g_inputEnded = -1;
      EndSession();
      continue; // saving may have queued or painted something
    }
    Show();
    double left =
        timeoutMs < 0 ? 10 : timeoutMs - (emscripten_get_now() - start);
    if (left <= 0)
      return false;
    JsWait(int(left < 10 ? left + 0.999 : 10));
  }
}

// Each cursor is made from its pixels, as on the desktop, and shown as
// the canvas's CSS cursor.
void SetCursorShape(const IconObject *c) {
  if (!c || c->width <= 0 || c->height <= 0) {
    JsCursor(nullptr, 0, 0, 0, 0, Scale());
    return;
  }
  std::vector<uint32_t> rgba(size_t(c->width) * size_t(c->height), 0);
  for (size_t i = 0; i < rgba.size() && i < c->pixels.size(); ++i) {
    bool t = i < c->transparent.size() && c->transparent[i];
    if (!t)
      rgba[i] = CanvasPixel(c->pixels[i]);
  }
  JsCursor(reinterpret_cast<const uint8_t *>(rgba.data()), c->width, c->height,
           c->hotX, c->hotY, Scale());
}

Backend MakeCanvas() {
  Backend b;
  b.name            = "canvas";
  b.noWindowManager = true;
  b.queuedInput     = false; // the page's input comes as the user gives it
  b.start           = Start;
  b.stop            = Stop;
  b.screenSize      = ScreenSize;
  b.realScreenSize  = RealScreenSize;
  b.nextEvent       = NextEvent;
  b.setCursor       = SetCursorShape;
  UseMemoryScreen<g_screen>(b);
  b.createWindow  = CreateWin; // ids kept for drops
  b.destroyWindow = DestroyWin;
  return b;
}

} // namespace

const Backend kCanvasBackend = MakeCanvas();

void ProgramEnded(int exitCode) {
  g_shown = false;
  Show();
  JsEnded(exitCode);
}

} // namespace win16::display

// The page's input. Positions are device pixels on the canvas.
using win16::display::Event;
using win16::display::EventType;

extern "C" {

EMSCRIPTEN_KEEPALIVE void canvas_mouse(int type, int x, int y, int button,
                                       int delta) {
  static const EventType kinds[] = {EventType::MouseMove, EventType::MouseDown,
                                    EventType::MouseUp, EventType::Wheel};
  if (type < 0 || type > 3)
    return;
  int n = win16::display::Scale();
  Event e;
  e.type   = kinds[type];
  e.x      = x >= 0 ? x / n : -((-x + n - 1) / n);
  e.y      = y >= 0 ? y / n : -((-y + n - 1) / n);
  e.button = button;
  e.delta  = delta;
  if (e.type == EventType::Wheel && !delta)
    return;
  win16::display::Queue(e);
  if (e.type == EventType::MouseUp)
    win16::display::SaveSoon();
}

// A key as the desktop backend reports it: the key, and for keys that
// text input does not bring (Enter, Esc, Backspace, Tab, Ctrl and Alt
// combinations) the character TranslateMessage would make.
EMSCRIPTEN_KEEPALIVE void canvas_key(int down, int vk, int shift, int ctrl,
                                     int alt) {
  if (vk <= 0 || vk > 255)
    return;
  win16::display::g_keys[vk] = down != 0;
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.vk   = vk;
  win16::display::Queue(e);
  if (!down) {
    win16::display::SaveSoon();
    return;
  }
  if (uint32_t ch = win16::display::CharForKeyPress(vk, shift, ctrl, alt)) {
    Event c;
    c.type = EventType::Char;
    c.vk   = vk;
    c.ch   = ch;
    win16::display::Queue(c);
  }
}

// Text the page typed (a key's character without Ctrl or Alt).
EMSCRIPTEN_KEEPALIVE void canvas_char(unsigned cp) {
  if (cp < 0x20 || cp >= 0x10000)
    return;
  Event c;
  c.type = EventType::Char;
  c.ch   = cp;
  win16::display::Queue(c);
}

// The page lost the keyboard: every key held is let go, so that no Alt or
// Shift stays down while the user is elsewhere.
EMSCRIPTEN_KEEPALIVE void canvas_blur() {
  for (int vk = 1; vk < 256; ++vk)
    if (win16::display::g_keys[vk])
      canvas_key(0, vk, 0, 0, 0);
}

// A file of a drop, already copied into the working folder.
EMSCRIPTEN_KEEPALIVE void canvas_drop_file(const char *path) {
  if (path && *path)
    win16::display::g_drop.push_back(path);
}

// The drop's end, at device pixels x, y: a DropFiles event with its names,
// as the desktop's display makes one. A window under the point takes it;
// outside every window the main window does, as if dropped on its middle.
EMSCRIPTEN_KEEPALIVE void canvas_drop_end(int x, int y) {
  using namespace win16::display;
  if (g_drop.empty())
    return;
  int n = Scale();
  Event e;
  e.type  = EventType::DropFiles;
  e.x     = x / n;
  e.y     = y / n;
  e.files = std::move(g_drop);
  g_drop.clear();
  if (!g_screen.WindowAt(e.x, e.y))
    for (auto it = g_natives.rbegin(); it != g_natives.rend(); ++it)
      if (it->main) {
        win16::IRect r = g_screen.RectOf(it->native);
        e.window       = it->id;
        e.x            = (r.left + r.right) / 2;
        e.y            = (r.top + r.bottom) / 2;
        break;
      }
  Queue(std::move(e));
}

// The page is going away or hidden.
EMSCRIPTEN_KEEPALIVE void canvas_end_session() {
  win16::display::EndSession();
}

} // extern "C"

extern "C" EMSCRIPTEN_KEEPALIVE void canvas_caret_blink(unsigned ms) {
  SetCaretBlinkTime(ms);
}
