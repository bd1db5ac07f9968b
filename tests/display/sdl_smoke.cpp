// sdl_smoke.cpp - opens a real window on the SDL display, paints known
// colours, moves, minimizes, restores and closes it, reading the screen
// back through the X server (ImageMagick's import) at each step.
// Run by sdl_smoke.sh under Xvfb. The tests share one main window, made
// once for the suite, and run in their order here, each going on from
// where the one before left it (the window moved, minimized, restored).
#include "smoke.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

HWND g_watched    = 0; // a window that must not be activated
int g_activations = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATE && hwnd == g_watched && LOWORD(wParam) != WA_INACTIVE)
    ++g_activations;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The colour of one screen pixel as the X server has it.
unsigned long ScreenPixel(int x, int y) {
  std::string cmd = "import -window root -crop 1x1+" + std::to_string(x) + "+" +
                    std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return ~0ul;
  char line[256];
  unsigned long rgb = ~0ul;
  while (fgets(line, sizeof line, p)) {
    const char *hash = strchr(line, '#');
    if (hash && line[0] != '#')
      rgb = strtoul(hash + 1, nullptr, 16) & 0xFFFFFF;
  }
  pclose(p);
  return rgb;
}

void Expect(const char *what, int x, int y, unsigned long want) {
  unsigned long got = ScreenPixel(x, y);
  EXPECT_EQ(got, want) << what << ": pixel (" << x << "," << y << ") is "
                       << std::hex << got << ", expected " << want;
}

// Expect, once the screen shows that pixel or 5 s have passed.
void ExpectSoon(const char *what, int x, int y, unsigned long want) {
  PumpUntil(5000, [&] { return ScreenPixel(x, y) == want; });
  Expect(what, x, y, want);
}

// The SDL window that stands for `hwnd`.
SDL_Window *NativeOf(HWND hwnd) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window *w = SDL_GetWindowFromID(id))
      if (HWND(uintptr_t(SDL_GetWindowData(w, "id"))) == hwnd)
        return w;
  return nullptr;
}

void PushKey(SDL_Window *w, Uint32 type, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type           = type;
  e.key.windowID   = SDL_GetWindowID(w);
  e.key.state      = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushFocusGained(SDL_Window *w) {
  SDL_Event e{};
  e.type            = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w);
  e.window.event    = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
}

void PushText(SDL_Window *w, const char *text) {
  SDL_Event e{};
  e.type          = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(w);
  snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

void Keys(const char *xdotoolArgs) {
  std::string cmd = std::string("xdotool key ") + xdotoolArgs;
  if (system(cmd.c_str()) != 0)
    ADD_FAILURE() << cmd << " failed";
}

HWND g_main     = 0;
bool g_menuSeen = false;

// Runs in the system menu's loop: the menu opens upwards from the icon,
// its items white above it; then R chooses Restore.
void CALLBACK MenuShown(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  g_menuSeen = true;
  RECT ic;
  GetWindowRect(g_main, &ic);
  Expect("icon's system menu", ic.left + 60, ic.top - 20, 0xFFFFFF);
  Keys("r");
}

class SdlSmoke : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!RegisterSmokeClass("Smoke", Proc))
      return;
    g_main = CreateSmokeMain("Smoke", "Smoke test", 100, 100, 200, 150);
    if (!g_main)
      return;
    ShowWindow(g_main, SW_SHOWNORMAL);
    UpdateWindow(g_main);
    Pump(500);
  }
  static void TearDownTestSuite() {
    if (g_main && IsWindow(g_main))
      DestroyWindow(g_main);
  }
  void SetUp() override {
    ASSERT_NE(g_main, 0) << "no main window";
    ASSERT_TRUE(IsWindow(g_main)) << "the main window is gone";
  }
};

TEST_F(SdlSmoke, PaintsTheClientTheOutlineAndTheActiveCaption) {
  Expect("client", 100 + 100, 100 + 80, 0xFF0000);
  Expect("outline", 100, 100 + 80, 0x000000);
  Expect("active caption", 100 + 150, 100 + 3, 0x000080);
}

TEST_F(SdlSmoke, MovedWindowLeavesItsOldPlace) {
  SetWindowPos(g_main, 0, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ExpectSoon("moved client", 300 + 100, 250 + 80, 0xFF0000);
  EXPECT_NE(ScreenPixel(100 + 20, 100 + 80), 0xFF0000ul)
      << "the old place still shows the window";
}

// No window manager here: the window stands as its icon at the bottom
// left, as on the headless screen (this class has none: a white box).
TEST_F(SdlSmoke, MinimizedWindowStandsAsItsIconBottomLeft) {
  ShowWindow(g_main, SW_MINIMIZE);
  RECT ic;
  GetWindowRect(g_main, &ic);
  // Shown once the icon's inside is there.
  PumpUntil(5000,
            [&] { return ScreenPixel(ic.left + 16, ic.top + 16) == 0xFFFFFF; });
  EXPECT_TRUE(IsIconic(g_main)) << "not minimized";
  EXPECT_NE(ScreenPixel(300 + 100, 250 + 80), 0xFF0000ul)
      << "the minimized window is still shown";
  EXPECT_EQ(ic.left, 22) << "icon rectangle";
  EXPECT_EQ(ic.top, 768 - 61) << "icon rectangle"; // two title lines below
  EXPECT_EQ(ic.right - ic.left, 32) << "icon rectangle";
  Expect("icon outline", ic.left, ic.top + 10, 0x000000);
  Expect("icon inside", ic.left + 16, ic.top + 16, 0xFFFFFF);
  EXPECT_EQ(GetActiveWindow(), g_main) << "the icon lost the activation";
}

// Alt+Space opens the icon's system menu, R restores. Without a window
// manager the X focus passes through the menu's new window and back,
// and SDL then reports the Alt still held as pressed again: that must
// not close the menu as a fresh Alt would. Replayed here in SDL's order.
TEST_F(SdlSmoke, AltSpaceThenRRestoresDespiteAReReportedAlt) {
  SDL_Window *nw = NativeOf(g_main);
  ASSERT_NE(nw, nullptr) << "no SDL window for the main window";
  PushKey(nw, SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  PushKey(nw, SDL_KEYDOWN, SDLK_SPACE, KMOD_LALT);
  PushKey(nw, SDL_KEYUP, SDLK_SPACE, KMOD_LALT);
  PushFocusGained(nw);
  PushKey(nw, SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  PushKey(nw, SDL_KEYUP, SDLK_LALT, KMOD_NONE);
  PushKey(nw, SDL_KEYDOWN, SDLK_r, KMOD_NONE);
  PushText(nw, "r");
  PushKey(nw, SDL_KEYUP, SDLK_r, KMOD_NONE);
  EXPECT_TRUE(PumpUntil(5000, [] { return !IsIconic(g_main); }))
      << "Alt+Space, R (with a re-reported Alt) did not restore";
}

// The same with real keys through the X server: menu shown, then R.
TEST_F(SdlSmoke, RealAltSpaceShowsTheIconMenuAndRRestores) {
  ShowWindow(g_main, SW_MINIMIZE);
  Pump(500);
  // The menu's loop runs inside Pump: look at it and press R from a timer.
  g_menuSeen = false;
  SetTimer(0, 0, 500, MenuShown);
  Keys("alt+space");
  PumpUntil(5000, [] { return g_menuSeen && !IsIconic(g_main); });
  EXPECT_TRUE(g_menuSeen) << "the timer never ran";
  EXPECT_FALSE(IsIconic(g_main)) << "xdotool Alt+Space, R did not restore";
  ShowWindow(g_main, SW_RESTORE);
  ExpectSoon("restored client", 300 + 100, 250 + 80, 0xFF0000);
  Expect("restored outline", 300, 250 + 80, 0x000000);
}

// Popups shown without activation (a drop-down list) stay inactive,
// although the display hands a newly shown window the X focus.
TEST_F(SdlSmoke, PopupsShownWithoutActivationStayInactive) {
  struct Case {
    const char *name;
    int show; // ShowWindow command, or -1 for SetWindowPos
  } cases[] = {{"SW_SHOWNOACTIVATE", SW_SHOWNOACTIVATE},
               {"SW_SHOWNA", SW_SHOWNA},
               {"SWP_NOACTIVATE|SWP_SHOWWINDOW", -1}};
  for (const Case &c : cases) {
    SetActiveWindow(g_main);
    Pump(200);
    HWND p = CreateWindow("Smoke", "", WS_POPUP | WS_BORDER, 700, 100, 80, 60,
                          g_main, 0, SmokeInstance(), nullptr);
    g_watched     = p;
    g_activations = 0;
    if (c.show >= 0)
      ShowWindow(p, c.show);
    else
      SetWindowPos(p, HWND_TOP, 700, 100, 80, 60,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Pump(400);
    EXPECT_EQ(GetActiveWindow(), g_main) << c.name << ": popup activated";
    EXPECT_EQ(g_activations, 0) << c.name << ": WM_ACTIVATE to the popup";
    Expect(c.name, 700 + 40, 100 + 30, 0xFF0000);
    g_watched = 0;
    DestroyWindow(p);
    Pump(200);
  }
}

// A window placed while hidden (as a program restoring its saved place,
// or a message box centring itself, does) must show at that place.
TEST_F(SdlSmoke, WindowPlacedWhileHiddenShowsAtItsPlace) {
  HWND h2 =
      CreateWindow("Smoke", "Hidden move", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                   40, 40, 160, 120, 0, 0, SmokeInstance(), nullptr);
  ASSERT_NE(h2, 0);
  MoveWindow(h2, 620, 420, 160, 120, FALSE);
  SetWindowPos(h2, 0, 640, 440, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h2, SW_SHOWNORMAL);
  UpdateWindow(h2);
  ExpectSoon("hidden-moved client", 640 + 80, 440 + 80, 0xFF0000);
  Expect("hidden-moved outline", 640, 440 + 80, 0x000000);
  EXPECT_NE(ScreenPixel(40 + 80, 40 + 80), 0xFF0000ul)
      << "the window shows at its creation place";
  // Hidden again, moved, shown: the new place wins again.
  ShowWindow(h2, SW_HIDE);
  Pump(200);
  SetWindowPos(h2, 0, 500, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h2, SW_SHOWNORMAL);
  ExpectSoon("re-shown client", 500 + 80, 120 + 80, 0xFF0000);
  DestroyWindow(h2);
  Pump(200);
}

struct OutlineProbe {
  RECT start{};
  int px = 0, py = 0;       // a pixel of the outline, over the desktop
  unsigned long before = 0; // that pixel before the drag
  unsigned long during = ~0ul;
  bool stayed = false, ran = false;
  std::string moves; // xdotool's moves while the button is held
} g_probe;

void CALLBACK ProbeOutline(HWND, UINT, UINT id, DWORD);

// Runs in the move loop, the button held: the mouse moves on.
void CALLBACK DragOn(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (system(("xdotool " + g_probe.moves).c_str()) != 0)
    ADD_FAILURE() << "xdotool failed";
  SetTimer(0, 0, 500, ProbeOutline);
}

// Runs in the move loop while the mouse is held: the outline is there,
// the window is not moved yet; then the button comes up.
void CALLBACK ProbeOutline(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  g_probe.ran = true;
  RECT r;
  GetWindowRect(g_main, &r);
  g_probe.stayed = r.left == g_probe.start.left && r.top == g_probe.start.top;
  g_probe.during = ScreenPixel(g_probe.px, g_probe.py);
  if (system("xdotool mouseup 1") != 0)
    ADD_FAILURE() << "xdotool mouseup failed";
}

// On a bare X server the program moves its windows itself: a caption
// drag shows a grey outline inverted over the screen and moves the
// window once, on release.
TEST_F(SdlSmoke, CaptionDragShowsAnOutlineAndMovesOnRelease) {
  SetActiveWindow(g_main);
  Pump(300);
  GetWindowRect(g_main, &g_probe.start);
  const RECT &s = g_probe.start;
  // The outline's right side, 60 to the right: over the desktop.
  g_probe.px = s.right + 60 - 2;
  g_probe.py = s.top + 100;
  if ((g_probe.px + g_probe.py) & 1)
    ++g_probe.py; // a pixel the halftone inverts
  g_probe.before = ScreenPixel(g_probe.px, g_probe.py);
  int cx = s.left + 60, cy = s.top + 10;
  std::string cmd = "xdotool mousemove " + std::to_string(cx) + " " +
                    std::to_string(cy) + " mousedown 1";
  g_probe.moves = "mousemove " + std::to_string(cx + 30) + " " +
                  std::to_string(cy + 20) + " sleep 0.1 mousemove " +
                  std::to_string(cx + 60) + " " + std::to_string(cy + 40);
  ASSERT_EQ(system(cmd.c_str()), 0);
  SetTimer(0, 0, 400, DragOn);
  // The loop ends with the release that the probe makes.
  PumpUntil(5000, [] { return g_probe.ran && GetCapture() == 0; });
  EXPECT_TRUE(g_probe.ran) << "the probe did not run";
  EXPECT_TRUE(g_probe.stayed) << "the window moved live";
  EXPECT_EQ(g_probe.during, g_probe.before ^ 0xFFFFFFul) << "no outline";
  RECT r;
  GetWindowRect(g_main, &r);
  EXPECT_EQ(r.left, s.left + 60);
  EXPECT_EQ(r.top, s.top + 40);
  // The window now covers where the outline was: its red client shows
  // there, not inverted.
  PumpUntil(5000,
            [] { return ScreenPixel(g_probe.px, g_probe.py) == 0xFF0000ul; });
  EXPECT_EQ(ScreenPixel(g_probe.px, g_probe.py), 0xFF0000ul)
      << "the outline was left behind";
}

// Another X client that maps a window of its own and takes the keyboard
// focus, as a program does when the user clicks it, once the server has
// mapped it; it holds the focus until its standard input ends.
const char kFocusThief[] = R"(
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
    [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                             ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 800, 500, 100, 100, 0,
                          0, 0xFFFFFF)
x.XSelectInput(d, w, 1 << 17)  # StructureNotifyMask
x.XMapRaised(d, w)
ev = ctypes.create_string_buffer(192)
while ctypes.c_int.from_buffer(ev).value != 19:  # MapNotify
    x.XNextEvent(d, ev)
x.XSetInputFocus(d, w, 2, 0)
x.XSync(d, 0)
sys.stdin.read()
)";

// On a bare X server too, an open drop-down list closes when another
// program takes the keyboard focus.
TEST_F(SdlSmoke, AnotherProgramTakingTheFocusClosesTheOpenList) {
  SetActiveWindow(g_main);
  Pump(300);
  HWND cb = CreateWindow(
      "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 5,
      5, 150, 100, g_main, HMENU(7), SmokeInstance(), nullptr);
  ASSERT_NE(cb, 0);
  for (const char *s : {"red", "green", "blue"})
    SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  SetFocus(cb);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  Pump(500);
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  char path[] = "/tmp/focus_thief_XXXXXX";
  int fd      = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kFocusThief, sizeof kFocusThief - 1),
            ssize_t(sizeof kFocusThief - 1));
  close(fd);
  std::string cmd = std::string("/usr/bin/python3 ") + path;
  FILE *thief     = popen(cmd.c_str(), "w");
  ASSERT_NE(thief, nullptr);
  EXPECT_TRUE(PumpUntil(5000, [&] {
    return !SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0);
  })) << "the list stayed open";
  EXPECT_EQ(GetCapture(), 0);
  pclose(thief); // the other program ends
  unlink(path);
  DestroyWindow(cb);
  Pump(200);
}

TEST_F(SdlSmoke, CloseCommandEndsTheMessageLoop) {
  PostMessage(g_main, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_FALSE(IsWindow(g_main)) << "not closed";
}

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  return RunSmokeTests(hInstance, "sdl_smoke");
}
