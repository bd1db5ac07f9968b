// wm_smoke.cpp - the SDL display as a citizen of the X desktop, checked
// through the X server itself (xprop, wmctrl, import, xdotool): window
// roles and identity, minimizing with or without a window manager, close
// requests to a disabled window, and the display scale.
//
// Usage: wm_smoke wm|nowm OUT.PNG, or wm_smoke metrics (prints the
// logical screen size).
// Run by wm_smoke.sh under Xvfb, once with openbox ("wm") and once bare
// ("nowm"), each at WIN16_SCALE 1 and 2. OUT.PNG receives the main
// window's pixels for the script to compare across the scales.
#include "pump.h"
#include "win16.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_failures = 0;

#define CHECK(cond, ...)                                                       \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "FAIL %s:%d: ", __FILE__, __LINE__);                     \
      fprintf(stderr, __VA_ARGS__);                                            \
      fputc('\n', stderr);                                                     \
      ++g_failures;                                                            \
    }                                                                          \
  } while (0)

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

// Pumps until `done` holds, at most `ms`.
template <class F> bool PumpUntil(int ms, F done) {
  for (int t = 0; t < ms; t += 50) {
    if (done())
      return true;
    Pump(50);
  }
  return done();
}

std::string Run(const std::string &cmd) {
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
      if (HWND(uintptr_t(SDL_GetWindowData(w, "hwnd"))) == hwnd) {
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
  return Run(cmd);
}

bool Has(const std::string &text, const char *part) {
  return text.find(part) != std::string::npos;
}

// Whether the X window is mapped and shown.
bool Viewable(unsigned long xid) {
  char cmd[64];
  snprintf(cmd, sizeof cmd, "xwininfo -id 0x%lx", xid);
  return Has(Run(cmd), "IsViewable");
}

// The close request a window manager sends: WM_DELETE_WINDOW. With a
// window manager it is asked for (wmctrl), as its close button does;
// without one it is sent directly, as xdotool cannot.
void CloseRequest(unsigned long xid, bool wm) {
  if (wm) {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "wmctrl -i -c 0x%lx", xid);
    Run(cmd);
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

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
  std::string args = lpCmdLine ? lpCmdLine : "";
  if (args == "metrics") { // the scale the display chose, for the script
    printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN),
           GetSystemMetrics(SM_CYSCREEN));
    return 0;
  }
  bool wm         = args.rfind("wm", 0) == 0;
  std::string png = args.substr(args.find(' ') + 1);
  const char *env = getenv("WIN16_SCALE");
  int scale       = env ? atoi(env) : 1;

  WNDCLASS wc{};
  wc.lpfnWndProc   = Proc;
  wc.hInstance     = hInstance;
  wc.hCursor       = LoadCursor(0, IDC_ARROW);
  wc.hIcon         = LoadIcon(0, IDI_EXCLAMATION);
  wc.lpszClassName = "WmSmoke";
  if (!RegisterClass(&wc))
    return 2;

  // The logical screen and the real one.
  DWORD px = GetScreenPixelSize();
  CHECK(LOWORD(px) == 1024 && HIWORD(px) == 768, "screen pixels %ux%u",
        LOWORD(px), HIWORD(px));
  CHECK(GetSystemMetrics(SM_CXSCREEN) == 1024 / scale &&
            GetSystemMetrics(SM_CYSCREEN) == 768 / scale,
        "logical screen %dx%d at scale %d", GetSystemMetrics(SM_CXSCREEN),
        GetSystemMetrics(SM_CYSCREEN), scale);

  // A main window as the application's: a captioned popup, no owner.
  g_main = CreateWindow("WmSmoke", "Smoke main",
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 60,
                        60, 200, 150, 0, 0, hInstance, nullptr);
  HWND btn =
      CreateWindow("BUTTON", "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20,
                   20, 80, 24, g_main, HMENU(kButton), hInstance, nullptr);
  if (!g_main || !btn)
    return 3;
  g_button = btn;
  ShowWindow(g_main, SW_SHOWNORMAL);
  UpdateWindow(g_main);
  SetFocus(btn);
  Pump(700);
  unsigned long xMain = Xid(g_main);
  CHECK(xMain != 0, "no X window for the main window");

  // --- identity and roles
  std::string cls = Prop(xMain, "WM_CLASS");
  CHECK(Has(cls, "\"vestrola\", \"Vestrola\""), "main WM_CLASS: %s",
        cls.c_str());
  std::string st = Prop(xMain, "_NET_WM_STATE");
  CHECK(!Has(st, "SKIP_TASKBAR") && !Has(st, "SKIP_PAGER"), "main state: %s",
        st.c_str());
  std::string icon = Prop(xMain, "-notype _NET_WM_ICON");
  CHECK(Has(icon, "Icon (32 x 32)"), "main icon: %.60s", icon.c_str());
  std::string tr = Prop(xMain, "WM_TRANSIENT_FOR");
  CHECK(!Has(tr, "window id"), "the main window is transient: %s", tr.c_str());

  // An owned window (a dialog) and an owned popup (a drop-down list).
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
                     120, 50, g_main, 0, hInstance, nullptr);
    ShowWindow(o.hwnd, SW_SHOWNOACTIVATE);
  }
  Pump(500);
  char mainId[32];
  snprintf(mainId, sizeof mainId, "window id # 0x%lx", xMain);
  for (Owned &o : owned) {
    unsigned long x = Xid(o.hwnd);
    std::string s   = Prop(x, "_NET_WM_STATE");
    CHECK(Has(s, "SKIP_TASKBAR"), "owned \"%s\" state: %s", o.title, s.c_str());
    std::string t = Prop(x, "WM_TRANSIENT_FOR");
    CHECK(Has(t, mainId), "owned \"%s\" transient: %s", o.title, t.c_str());
  }
  if (wm) {
    // The window manager's list (the switcher's) holds the main window
    // by its title; the dialog is there as a transient, not on its own.
    std::string list = Run("wmctrl -l");
    CHECK(Has(list, "Smoke main"), "wmctrl -l: %s", list.c_str());
  }
  for (Owned &o : owned)
    DestroyWindow(o.hwnd);
  Pump(300);

  // --- the scale: the window's pixels for the script, and a click
  {
    std::string cmd = "import -window 0x";
    char id[32];
    snprintf(id, sizeof id, "%lx", xMain);
    Run(cmd + id + " " + png);
    POINT pt{60, 32}; // inside the button (20..100, 20..44)
    ClientToScreen(g_main, &pt);
    char mv[96];
    snprintf(mv, sizeof mv, "xdotool mousemove %ld %ld click 1",
             long(pt.x) * scale, long(pt.y) * scale);
    Run(mv);
    CHECK(PumpUntil(2000, [] { return g_commands == 1; }),
          "a click at the scaled place gave %d clicks", g_commands);
    POINT cur;
    GetCursorPos(&cur);
    CHECK(cur.x == pt.x && cur.y == pt.y, "cursor %d,%d, expected %d,%d", cur.x,
          cur.y, pt.x, pt.y);
    SetFocus(btn);
  }

  // --- minimizing, and coming back whole
  SendMessage(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump(700);
  CHECK(IsIconic(g_main), "not minimized");
  std::string ws = Prop(xMain, "WM_STATE");
  RECT ic;
  GetWindowRect(g_main, &ic);
  if (wm) {
    // The window manager holds it; no icon of our own.
    CHECK(Has(ws, "Iconic"), "WM_STATE with a window manager: %s", ws.c_str());
    g_sizes = g_paints = 0;
    char act[64];
    snprintf(act, sizeof act, "wmctrl -i -a 0x%lx", xMain); // the taskbar
    Run(act);
    CHECK(PumpUntil(3000, [] { return !IsIconic(g_main) && g_paints > 0; }),
          "not restored from the window manager");
  } else {
    // Our own icon at the bottom left, a real window.
    CHECK(Viewable(xMain), "the icon's window is not shown");
    CHECK(ic.left == 22 && ic.top == 768 / scale - 54, "icon at %d,%d", ic.left,
          ic.top);
    g_sizes = g_paints = 0;
    SendMessage(g_main, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump(700);
  }
  CHECK(!IsIconic(g_main), "still iconic");
  CHECK(g_sizes >= 1, "no WM_SIZE on restoring");
  CHECK(g_paints >= 1, "not repainted on restoring");
  PumpUntil(1500, [&] { return GetFocus() == btn; });
  CHECK(GetFocus() == btn, "focus %d after restoring, not the button's %d",
        int(GetFocus()), int(btn));
  CHECK(Viewable(xMain), "X window not back");
  if (wm)
    CHECK(Has(Prop(xMain, "WM_STATE"), "Normal"), "WM_STATE not Normal");

  // A window shown minimized from hidden becomes an icon too.
  {
    HWND h2 = CreateWindow("WmSmoke", "Smoke second",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           400, 60, 160, 100, 0, 0, hInstance, nullptr);
    ShowWindow(h2, SW_SHOWMINNOACTIVE);
    Pump(700);
    unsigned long x2 = Xid(h2);
    CHECK(IsIconic(h2), "shown minimized, not iconic");
    if (wm)
      CHECK(Has(Prop(x2, "WM_STATE"), "Iconic"), "shown minimized: %s",
            Prop(x2, "WM_STATE").c_str());
    else
      CHECK(Viewable(x2), "shown minimized: no icon");
    DestroyWindow(h2);
    Pump(300);
  }

  // --- close requests: none while disabled, as under a modal box
  EnableWindow(g_main, FALSE);
  g_closes = 0;
  CloseRequest(xMain, wm);
  Pump(700);
  CHECK(g_closes == 0, "a disabled window got %d WM_CLOSE", g_closes);
  EnableWindow(g_main, TRUE);
  CloseRequest(xMain, wm);
  CHECK(PumpUntil(2000, [] { return g_closes == 1; }),
        "an enabled window got %d WM_CLOSE", g_closes);

  DestroyWindow(g_main);
  if (g_failures == 0)
    printf("wm smoke (%s, scale %d): all checks passed\n", wm ? "wm" : "nowm",
           scale);
  return g_failures ? 1 : 0;
}
