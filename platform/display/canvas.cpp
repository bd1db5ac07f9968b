// canvas.cpp - the page's display: its native windows on a MemoryScreen,
// composed and put on the page's <canvas> before each wait, and the
// page's input.
//
// Built only with emscripten. The page's script (web/input.js) listens to
// the canvas and puts every entry for the program (input, drops, the end
// of a session) in one inbox; the wait below gives the browser its turn
// (ASYNCIFY) until something is there, and takes it out itself. Nothing
// calls into the program from a browser callback, when the program may
// be suspended in that wait. No window manager runs, so a
// minimized window is an icon USER draws. The canvas has one pixel for
// each logical pixel; the page shows it Scale() times as large in device
// pixels, without smoothing.
#include "display/display.h"
#include "hooks.h"
#include "display/memscreen.h"
#include "win16.h"

#include <algorithm>
#include <cstdlib>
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

std::vector<uint32_t> g_rgba; // the screen as the canvas takes it
bool g_shown     = false;     // the canvas holds the last composition
bool g_keys[256] = {};        // virtual keys held, let go when focus goes
// clang-format off
EM_JS(int, JsStart, (), {
  if (typeof document === 'undefined' || !Module.win16CanvasStart)
    return 0;
  return Module.win16CanvasStart() ? 1 : 0;
});

EM_JS(void, JsViewport, (int *cx, int *cy), {
  var v = Module.win16Viewport();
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
  Module.win16Put(HEAPU8.subarray(rgba, rgba + cx * cy * 4), cx, cy, scale);
});

EM_JS(void, JsCursor, (const uint8_t *rgba, int cx, int cy, int hx, int hy,
                       int scale), {
  Module.win16Cursor(rgba ? HEAPU8.subarray(rgba, rgba + cx * cy * 4) : null,
                        cx, cy, hx, hy, scale);
});

// The program's wait: up to ms milliseconds, ended early by input, so
// that a press is answered at once rather than at the next tick.
EM_ASYNC_JS(void, JsWait, (int ms), {
  await new Promise(function(resolve) {
    var timer;
    function wake() {
      clearTimeout(timer);
      Module.win16Wake = null;
      resolve();
    }
    timer               = setTimeout(wake, ms);
    Module.win16Wake = wake;
  });
});

EM_JS(void, JsWake, (), {
  if (Module.win16Wake)
    Module.win16Wake();
});

EM_JS(void, JsEnded, (int code), {
  if (Module.win16Ended) Module.win16Ended(code);
});

// The inbox's next entry: its kind (Entry), or -1 when it is empty; its
// five numbers in f. A drop's names are taken one by one after it.
EM_JS(int, JsTake, (int *f), {
  var e = Module.win16Inbox && Module.win16Inbox.shift();
  if (!e)
    return -1;
  for (var i = 0; i < 5; i++)
    HEAP32[(f >> 2) + i] = e[i + 1] | 0;
  Module.win16Taken = e;
  return e[0];
});

// Name i of the drop just taken, malloc'ed (the caller frees); null past
// the last.
EM_JS(char *, JsTakenName, (int i), {
  var names = Module.win16Taken && Module.win16Taken.names;
  if (!names || i >= names.length)
    return 0;
  var n = lengthBytesUTF8(names[i]) + 1, p = _malloc(n);
  if (p)
    stringToUTF8(names[i], p, n);
  return p;
});

// An edit control has the caret (at x, y, h logical screen pixels) or
// none has: the page keeps its text input focused meanwhile, so that a
// phone shows its keyboard.
EM_JS(void, JsTextInput, (int on, int x, int y, int h), {
  if (Module.win16TextInput) Module.win16TextInput(on != 0, x, y, h);
});

// Whether the program has yet to save what it keeps after the user's
// last input, for the page to report.
EM_JS(void, JsSavePending, (int on), {
  if (Module.win16SavePending) Module.win16SavePending(on != 0);
});

// The outline faces, fetched after the first paint so that the page
// starts sooner: the font mapper waits for them before it first needs
// one.
EM_ASYNC_JS(void, JsBringFaces, (), {
  await Module.win16Faces();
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

// A page can be closed or reloaded at any moment without the program
// hearing of it in time to save: so the settings are saved as at the end
// of a session soon after each press of the user's ends.
double g_inputEnded = -1; // when the last button or key went up; -1: saved
// The end of a session was handed to the program, which has not come
// back to wait since: it is still saving.
bool g_saving = false;

bool EndSessionQueued() {
  return std::any_of(g_queue.begin(), g_queue.end(), [](const Event &e) {
    return e.type == EventType::EndSession;
  });
}

// Tells the page when a save starts or stops being pending: an input that
// ended, an end of session queued or being handled.
void TellSavePending() {
  static bool told = false;
  bool on          = g_inputEnded >= 0 || g_saving || EndSessionQueued();
  if (on == told)
    return;
  told = on;
  JsSavePending(on);
}

void Queue(Event e) {
  e.time = GetTickCount();
  g_queue.push_back(std::move(e));
  TellSavePending();
  JsWake();
}

void SaveSoon() {
  g_inputEnded = emscripten_get_now();
  TellSavePending();
}

// The smallest desktop, in logical pixels: the program's dialogs are made
// for it. A smaller viewport (a phone's) shows part of it, and the page
// pans.
const int kMinWidth = 640, kMinHeight = 480;

// The page's viewport in device pixels, a whole number of logical pixels.
void ScreenSize(int *cx, int *cy) {
  JsViewport(cx, cy);
  int n = Scale();
  *cx   = std::max(*cx / n, kMinWidth) * n;
  *cy   = std::max(*cy / n, kMinHeight) * n;
}

// USER tells where a writable edit control's caret is; the page keeps
// its own text input there (a phone's keyboard).
bool g_typing = false;

void TextInput(bool on, int x, int y, int height) {
  g_typing = on;
  JsTextInput(on, x, y, height);
}

bool Start(int, int, std::string *error) {
  if (!JsStart()) {
    if (error)
      *error = "no page to draw on";
    return false;
  }
  int n = ScaleFromEnvironment(false);
  if (!n) {
    // The browser's pixel ratio, brought down until the device's pixels
    // hold the smallest desktop (a phone's 390 CSS pixels at 3 are 1170).
    double r = JsPixelRatio();
    n        = std::max(int(r + 0.5), 1);
    int cx, cy;
    JsViewport(&cx, &cy);
    while (n > 1 && (cx / n < kMinWidth || cy / n < kMinHeight))
      --n;
  }
  SetScale(n);
  int cx, cy;
  ScreenSize(&cx, &cy);
  g_screen.SetSize(cx / n, cy / n);
  hooks::fetchFaceFor = FetchFallbackFace;
  hooks::bringFaces   = JsBringFaces;
  return true;
}

void Stop() {
  hooks::fetchFaceFor = nullptr;
  hooks::bringFaces   = nullptr;
}

void RealScreenSize(int *cx, int *cy) {
  JsRealScreen(cx, cy);
}

// 0x00RRGGBB as the canvas takes it: R, G, B, A in memory, opaque.
uint32_t CanvasPixel(uint32_t p) {
  return 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

uint32_t g_desktop = 0; // 0x00RRGGBB, as USER tells it

void SetDesktopColor(uint32_t rgb) {
  g_desktop = rgb;
}

// Puts the composed screen on the canvas when it changed; the page's
// size is followed first.
void Show() {
  int cx, cy;
  ScreenSize(&cx, &cy);
  g_screen.SetSize(cx / Scale(), cy / Scale());
  bool changed;
  const Surface &screen = g_screen.Compose(g_desktop, &changed);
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

void TakeInbox();

bool NextEvent(Event *event, int timeoutMs, int) {
  double start = emscripten_get_now();
  for (;;) {
    TakeInbox();
    if (!g_queue.empty()) {
      *event = g_queue.front();
      g_queue.pop_front();
      if (event->type == EventType::EndSession)
        g_saving = true;
      return true;
    }
    if (timeoutMs == 0)
      return false;
    if (g_saving) { // back in its wait: what it keeps is saved
      g_saving = false;
      TellSavePending();
    }
    if (g_inputEnded >= 0 && emscripten_get_now() - g_inputEnded > 300) {
      g_inputEnded = -1;
      Event e;
      e.type = EventType::EndSession;
      Queue(e);
      continue;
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
  b.setDesktopColor = SetDesktopColor;
  b.textInput       = TextInput;
  UseMemoryScreen<g_screen>(b);
  b.createWindow  = CreateWin; // ids kept for drops
  b.destroyWindow = DestroyWin;
  return b;
}

// The page's input, as the inbox brings it. Positions are device pixels on
// the canvas.
void Mouse(int type, int x, int y, int button, int delta) {
  static const EventType kinds[] = {EventType::MouseMove, EventType::MouseDown,
                                    EventType::MouseUp, EventType::Wheel};
  if (type < 0 || type > 3)
    return;
  int n = Scale();
  Event e;
  e.type   = kinds[type];
  e.x      = x >= 0 ? x / n : -((-x + n - 1) / n);
  e.y      = y >= 0 ? y / n : -((-y + n - 1) / n);
  e.button = button;
  e.delta  = delta;
  if (e.type == EventType::Wheel && !delta)
    return;
  Queue(e);
  if (e.type == EventType::MouseUp)
    SaveSoon();
}

// A key as the desktop backend reports it: the key, and for keys that
// text input does not bring (Enter, Esc, Backspace, Tab, Ctrl and Alt
// combinations) the character TranslateMessage would make.
void Key(int down, int vk, int shift, int ctrl, int alt) {
  if (vk <= 0 || vk > 255)
    return;
  g_keys[vk] = down != 0;
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.vk   = vk;
  Queue(e);
  if (!down) {
    SaveSoon();
    return;
  }
  if (uint32_t ch = CharForKeyPress(vk, shift, ctrl, alt)) {
    Event c;
    c.type = EventType::Char;
    c.vk   = vk;
    c.ch   = ch;
    Queue(c);
  }
}

// Text the page typed (a key's character without Ctrl or Alt).
void Char(int cp) {
  if (cp < 0x20 || cp >= 0x10000)
    return;
  Event c;
  c.type = EventType::Char;
  c.ch   = uint32_t(cp);
  Queue(c);
}

// The page lost the keyboard: every key held is let go, so that no Alt or
// Shift stays down while the user is elsewhere.
void Blur() {
  for (int vk = 1; vk < 256; ++vk)
    if (g_keys[vk])
      Key(0, vk, 0, 0, 0);
}

// A drop at device pixels x, y, its files already in the working folder:
// a DropFiles event with their names, as the desktop's display makes one.
// A window under the point takes it; outside every window the main window
// does, as if dropped on its middle.
void Drop(int x, int y) {
  Event e;
  e.type = EventType::DropFiles;
  for (int i = 0;; ++i) {
    char *name = JsTakenName(i);
    if (!name)
      break;
    if (*name)
      e.files.push_back(name);
    free(name);
  }
  if (e.files.empty())
    return;
  int n = Scale();
  e.x   = x / n;
  e.y   = y / n;
  if (!g_screen.WindowAt(e.x, e.y))
    for (auto it = g_natives.rbegin(); it != g_natives.rend(); ++it)
      if (it->main) {
        IRect r  = g_screen.RectOf(it->native);
        e.window = it->id;
        e.x      = (r.left + r.right) / 2;
        e.y      = (r.top + r.bottom) / 2;
        break;
      }
  Queue(std::move(e));
}

// The kinds of the inbox's entries, as web/input.js numbers them.
enum Entry { kMouse, kKey, kChar, kBlur, kDrop, kEndSession };

// Moves everything the page has put in the inbox into the queue.
void TakeInbox() {
  int f[5];
  for (int kind; (kind = JsTake(f)) >= 0;) {
    switch (kind) {
    case kMouse:
      Mouse(f[0], f[1], f[2], f[3], f[4]);
      break;
    case kKey:
      Key(f[0], f[1], f[2], f[3], f[4]);
      break;
    case kChar:
      Char(f[0]);
      break;
    case kBlur:
      Blur();
      break;
    case kDrop:
      Drop(f[0], f[1]);
      break;
    case kEndSession: {
      Event e;
      e.type = EventType::EndSession;
      Queue(e);
      break;
    }
    }
  }
}

} // namespace

const Backend kCanvasBackend = MakeCanvas();

void ProgramEnded(int exitCode) {
  // A program that has ended takes no more typing.
  if (g_typing)
    TextInput(false, 0, 0, 0);
  g_shown = false;
  Show();
  JsEnded(exitCode);
}

} // namespace win16::display
