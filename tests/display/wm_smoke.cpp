// wm_smoke.cpp - the SDL display as a citizen of the X desktop, checked
// through the X server itself (xprop, wmctrl, import, xdotool): window
// roles and identity, minimizing with or without a window manager, close
// requests to a disabled window, and the display scale.
//
// Usage: wm_smoke wm|nowm OUT.PNG, or wm_smoke metrics (prints the
// logical screen size).
// Run by wm_smoke.sh under Xvfb, once with openbox ("wm") and once bare
// ("nowm"), each at WIN16_SCALE 1 and 2. OUT.PNG receives the main
// window's pixels for the script to compare across the scales. The tests
// share one main window with a button, made once for the suite, and run
// in their order here.
#include "smoke.h"
#include "win16test.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int kButton = 101;

int g_closes   = 0; // WM_CLOSE seen by the main window
int g_sizes    = 0; // WM_SIZE SIZE_RESTORED seen by the main window
int g_paints   = 0;
int g_commands = 0; // the button's clicks
HWND g_main    = 0;
HWND g_button  = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &rc, red);
    DeleteObject(red);
    // One-pixel detail for the scale comparison: a diagonal and a grid.
    for (int i = 0; i < 40; ++i) {
      SetPixel(hdc, 10 + i, 90 + i, RGB(0, 0, 255));
      SetPixel(hdc, 60 + (i % 8) * 2, 90 + (i / 8) * 2, RGB(255, 255, 0));
    }
    EndPaint(hwnd, &ps);
    if (hwnd == g_main)
      ++g_paints;
    return 0;
  }
  case WM_SIZE:
    if (hwnd == g_main && wParam == SIZE_RESTORED)
      ++g_sizes;
    break;
  case WM_SETFOCUS:
    // As a program keeps its keyboard focus on a control.
    if (hwnd == g_main && g_button)
      SetFocus(g_button);
    return 0;
  case WM_COMMAND:
    if (wParam == kButton)
      ++g_commands;
    return 0;
  case WM_CLOSE:
    if (hwnd == g_main) {
      ++g_closes;
      return 0; // the test decides when it ends
    }
    break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The standard output of a shell command.
std::string Shell(const std::string &cmd) {
  std::string out;
  FILE *p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p)
    return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

unsigned long Xid(HWND hwnd) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window *w = SDL_GetWindowFromID(id))
      if (HWND(uintptr_t(SDL_GetWindowData(w, "id"))) == hwnd) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
          return info.info.x11.window;
      }
  return 0;
}

std::string Prop(unsigned long xid, const char *prop) {
  char cmd[128];
  snprintf(cmd, sizeof cmd, "xprop -id 0x%lx %s", xid, prop);
  return Shell(cmd);
}

bool Has(const std::string &text, const char *part) {
  return text.find(part) != std::string::npos;
}

// Whether the X window is mapped and shown.
bool Viewable(unsigned long xid) {
  char cmd[64];
  snprintf(cmd, sizeof cmd, "xwininfo -id 0x%lx", xid);
  return Has(Shell(cmd), "IsViewable");
}

// The close request a window manager sends: WM_DELETE_WINDOW. With a
// window manager it is asked for (wmctrl), as its close button does;
// without one it is sent directly, as xdotool cannot.
void CloseRequest(unsigned long xid, bool wm) {
  if (wm) {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "wmctrl -i -c 0x%lx", xid);
    Shell(cmd);
    return;
  }
  Display *d = XOpenDisplay(nullptr);
  if (!d)
    return;
  XEvent e{};
  e.xclient.type         = ClientMessage;
  e.xclient.window       = xid;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format       = 32;
  e.xclient.data.l[0]    = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1]    = CurrentTime;
  XSendEvent(d, xid, False, NoEventMask, &e);
  XCloseDisplay(d);
}

// What the command line asked for: a window manager runs ("wm"), and
// where the main window's picture goes.
bool g_wm = false;
std::string g_png;
int g_scale = 1;

// The main window as the application's: a captioned popup, no owner,
// with a button that keeps the focus. Made once; every test starts with
// it shown, restored and enabled.
class WmSmoke : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The X name and class come from the program's file name: this one
    // stands in for the application's.
    TestSetModuleFileName("/usr/bin/vestrola");
    if (!RegisterSmokeClass("WmSmoke", Proc, LoadIcon(0, IDI_EXCLAMATION)))
      return;
    g_main = CreateSmokeMain("WmSmoke", "Smoke main", 60, 60, 200, 150);
    if (!g_main)
      return;
    g_button = CreateWindow("BUTTON", "Press",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 20, 80, 24,
                            g_main, HMENU(kButton), SmokeInstance(), nullptr);
    ShowWindow(g_main, SW_SHOWNORMAL);
    UpdateWindow(g_main);
    SetFocus(g_button);
    Pump(700);
    xMain_ = Xid(g_main);
  }
  static void TearDownTestSuite() {
    if (g_main)
      DestroyWindow(g_main);
  }
  void SetUp() override {
    ASSERT_NE(g_main, 0) << "no main window";
    ASSERT_NE(g_button, 0) << "no button";
    ASSERT_NE(xMain_, 0u) << "no X window for the main window";
  }

  static unsigned long xMain_;
};
unsigned long WmSmoke::xMain_ = 0;

TEST_F(WmSmoke, ScreenIsTheRealOneAndLogicallyScaled) {
  DWORD px = GetScreenPixelSize();
  EXPECT_EQ(LOWORD(px), 1024) << "screen pixels";
  EXPECT_EQ(HIWORD(px), 768) << "screen pixels";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024 / g_scale)
      << "logical screen at scale " << g_scale;
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768 / g_scale)
      << "logical screen at scale " << g_scale;
}

TEST_F(WmSmoke, MainWindowIsAnOrdinaryTopLevelWindow) {
  std::string cls = Prop(xMain_, "WM_CLASS");
  EXPECT_TRUE(Has(cls, "\"vestrola\", \"Vestrola\""))
      << "main WM_CLASS: " << cls;
  std::string st = Prop(xMain_, "_NET_WM_STATE");
  EXPECT_TRUE(!Has(st, "SKIP_TASKBAR") && !Has(st, "SKIP_PAGER"))
      << "main state: " << st;
  std::string icon = Prop(xMain_, "-notype _NET_WM_ICON");
  EXPECT_TRUE(Has(icon, "Icon (32 x 32)"))
      << "main icon: " << icon.substr(0, 60);
  std::string tr = Prop(xMain_, "WM_TRANSIENT_FOR");
  EXPECT_FALSE(Has(tr, "window id")) << "the main window is transient: " << tr;
}

// An owned window (a dialog) and an owned popup (a drop-down list).
TEST_F(WmSmoke, OwnedWindowsAreTransientAndOffTheTaskbar) {
  struct Owned {
    const char *title;
    DWORD style;
    HWND hwnd;
  } owned[] = {
      {"Smoke dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0},
      {"", WS_POPUP | WS_BORDER, 0},
  };
  for (Owned &o : owned) {
    o.hwnd =
        CreateWindow("WmSmoke", o.title, o.style, 300, 100 + 60 * (&o - owned),
                     120, 50, g_main, 0, SmokeInstance(), nullptr);
    ShowWindow(o.hwnd, SW_SHOWNOACTIVATE);
  }
  char mainId[32];
  snprintf(mainId, sizeof mainId, "window id # 0x%lx", xMain_);
  // Until the X server holds what is checked below.
  PumpUntil(3000, [&] {
    for (Owned &o : owned) {
      unsigned long x = Xid(o.hwnd);
      if (!Has(Prop(x, "_NET_WM_STATE"), "SKIP_TASKBAR") ||
          !Has(Prop(x, "WM_TRANSIENT_FOR"), mainId))
        return false;
    }
    return !g_wm || Has(Shell("wmctrl -l"), "Smoke main");
  });
  for (Owned &o : owned) {
    unsigned long x = Xid(o.hwnd);
    std::string s   = Prop(x, "_NET_WM_STATE");
    EXPECT_TRUE(Has(s, "SKIP_TASKBAR"))
        << "owned \"" << o.title << "\" state: " << s;
    std::string t = Prop(x, "WM_TRANSIENT_FOR");
    EXPECT_TRUE(Has(t, mainId))
        << "owned \"" << o.title << "\" transient: " << t;
  }
  if (g_wm) {
    // The window manager's list (the switcher's) holds the main window
    // by its title; the dialog is there as a transient, not on its own.
    std::string list = Shell("wmctrl -l");
    EXPECT_TRUE(Has(list, "Smoke main")) << "wmctrl -l: " << list;
  }
  for (Owned &o : owned)
    DestroyWindow(o.hwnd);
  Pump(300);
}

// The window's pixels for the script, and a click at the scaled place.
TEST_F(WmSmoke, ClickAtTheScaledPlaceReachesTheButton) {
  char id[32];
  snprintf(id, sizeof id, "%lx", xMain_);
  Shell(std::string("import -window 0x") + id + " " + g_png);
  POINT pt{60, 32}; // inside the button (20..100, 20..44)
  ClientToScreen(g_main, &pt);
  char mv[96];
  snprintf(mv, sizeof mv, "xdotool mousemove %ld %ld click 1",
           long(pt.x) * g_scale, long(pt.y) * g_scale);
  g_commands = 0;
  Shell(mv);
  EXPECT_TRUE(PumpUntil(2000, [] { return g_commands == 1; }))
      << "a click at the scaled place gave " << g_commands << " clicks";
  POINT cur;
  GetCursorPos(&cur);
  EXPECT_EQ(cur.x, pt.x) << "cursor";
  EXPECT_EQ(cur.y, pt.y) << "cursor";
  SetFocus(g_button);
}

// Minimized, and coming back whole: with a window manager it holds the
// window; without one the window stands as our own icon.
TEST_F(WmSmoke, MinimizedWindowComesBackWhole) {
  SendMessage(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  PumpUntil(3000, [] {
    return IsIconic(g_main) &&
           (g_wm ? Has(Prop(xMain_, "WM_STATE"), "Iconic") : Viewable(xMain_));
  });
  EXPECT_TRUE(IsIconic(g_main)) << "not minimized";
  std::string ws = Prop(xMain_, "WM_STATE");
  RECT ic;
  GetWindowRect(g_main, &ic);
  if (g_wm) {
    EXPECT_TRUE(Has(ws, "Iconic")) << "WM_STATE with a window manager: " << ws;
    g_sizes = g_paints = 0;
    char act[64];
    snprintf(act, sizeof act, "wmctrl -i -a 0x%lx", xMain_); // the taskbar
    Shell(act);
    EXPECT_TRUE(PumpUntil(3000, [] {
      return !IsIconic(g_main) && g_paints > 0;
    })) << "not restored from the window manager";
  } else {
    EXPECT_TRUE(Viewable(xMain_)) << "the icon's window is not shown";
    EXPECT_EQ(ic.left, 22) << "icon place";
    EXPECT_EQ(ic.top, 768 / g_scale - 61) << "icon place";
    g_sizes = g_paints = 0;
    SendMessage(g_main, WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpUntil(3000, [] {
      return !IsIconic(g_main) && g_sizes >= 1 && g_paints >= 1 &&
             Viewable(xMain_);
    });
  }
  EXPECT_FALSE(IsIconic(g_main)) << "still iconic";
  EXPECT_GE(g_sizes, 1) << "no WM_SIZE on restoring";
  EXPECT_GE(g_paints, 1) << "not repainted on restoring";
  PumpUntil(1500, [] { return GetFocus() == g_button; });
  EXPECT_EQ(GetFocus(), g_button)
      << "focus after restoring is not the button's";
  EXPECT_TRUE(Viewable(xMain_)) << "X window not back";
  if (g_wm) {
    EXPECT_TRUE(Has(Prop(xMain_, "WM_STATE"), "Normal"))
        << "WM_STATE not Normal";
  }
}

TEST_F(WmSmoke, ShownMinimizedFromHiddenBecomesAnIcon) {
  HWND h2 = CreateSmokeMain("WmSmoke", "Smoke second", 400, 60, 160, 100);
  ASSERT_NE(h2, 0);
  ShowWindow(h2, SW_SHOWMINNOACTIVE);
  PumpUntil(3000, [&] {
    return IsIconic(h2) && (g_wm ? Has(Prop(Xid(h2), "WM_STATE"), "Iconic")
                                 : Viewable(Xid(h2)));
  });
  unsigned long x2 = Xid(h2);
  EXPECT_TRUE(IsIconic(h2)) << "shown minimized, not iconic";
  if (g_wm) {
    EXPECT_TRUE(Has(Prop(x2, "WM_STATE"), "Iconic"))
        << "shown minimized: " << Prop(x2, "WM_STATE");
  } else {
    EXPECT_TRUE(Viewable(x2)) << "shown minimized: no icon";
  }
  DestroyWindow(h2);
  Pump(300);
}

// None while disabled, as under a modal box; one once enabled again.
TEST_F(WmSmoke, CloseRequestsReachOnlyAnEnabledWindow) {
  EnableWindow(g_main, FALSE);
  g_closes = 0;
  CloseRequest(xMain_, g_wm);
  // A request that must bring nothing: no event to wait for, only a time
  // in which a wrong WM_CLOSE would have come.
  Pump(700);
  EXPECT_EQ(g_closes, 0) << "a disabled window got WM_CLOSE";
  EnableWindow(g_main, TRUE);
  CloseRequest(xMain_, g_wm);
  EXPECT_TRUE(PumpUntil(2000, [] { return g_closes == 1; }))
      << "an enabled window got " << g_closes << " WM_CLOSE";
}

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
  std::string args = lpCmdLine ? lpCmdLine : "";
  if (args == "metrics") { // the scale the display chose, for the script
    printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN),
           GetSystemMetrics(SM_CYSCREEN));
    return 0;
  }
  g_wm            = args.rfind("wm", 0) == 0;
  g_png           = args.substr(args.find(' ') + 1);
  const char *env = getenv("WIN16_SCALE");
  g_scale         = env ? atoi(env) : 1;
  return RunSmokeTests(hInstance, "wm_smoke");
}
