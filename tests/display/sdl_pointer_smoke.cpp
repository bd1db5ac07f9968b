// sdl_pointer_smoke.cpp - the real mouse on the SDL display, moved by
// xdotool under Xvfb: a pressed push button follows the pointer off and
// back (with the mouse captured), and a double click at the user's pace
// restores a window from its own icon. Run by sdl_smoke.sh; exits 0 when
// everything was seen.
#include "pump.h"
#include "win16.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int g_failures = 0;
int g_clicks   = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == 5)
    ++g_clicks;
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Mouse(const std::string &args) {
  std::string cmd = "xdotool " + args;
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "%s failed\n", cmd.c_str());
    ++g_failures;
  }
}

std::string At(int x, int y) {
  return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

void Check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "%s\n", what);
    ++g_failures;
  }
}

bool Pushed(HWND button) {
  return (SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = Proc;
  wc.hInstance     = hInstance;
  wc.hCursor       = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = "Pointer";
  if (!RegisterClass(&wc))
    return 2;
  HWND h = CreateWindow("Pointer", "Pointer test",
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        100, 100, 300, 200, 0, 0, hInstance, nullptr);
  HWND button =
      CreateWindow("BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20,
                   20, 100, 30, h, HMENU(5), hInstance, nullptr);
  if (!h || !button)
    return 3;
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  Pump(500);

  POINT c{70, 35};
  ClientToScreen(h, &c);
  // Pressed, then dragged off inside the window, out of it, and back.
  Mouse(At(c.x, c.y) + " mousedown 1");
  Pump(300);
  Check(Pushed(button), "the press does not push the button in");
  struct Step {
    int x, y;
    bool pushed;
    const char *what;
  } const steps[] = {
      {c.x, c.y + 80, false, "dragged off inside the window: still pushed"},
      {c.x + 400, c.y, false, "dragged out of the window: still pushed"},
      {c.x + 5, c.y + 3, true, "back on the button: not pushed in again"},
      {c.x + 400, c.y + 300, false, "off again: still pushed"},
  };
  for (const Step &s : steps) {
    Mouse(At(s.x, s.y));
    Pump(300);
    Check(Pushed(button) == s.pushed, s.what);
  }
  Mouse("mouseup 1");
  Pump(300);
  Check(g_clicks == 0, "released off the button, yet it clicked");
  Check(!Pushed(button), "released: still pushed");
  Mouse(At(c.x, c.y) + " click 1");
  Pump(300);
  Check(g_clicks == 1, "a click on the button did not click");

  // No window manager: the window stands as an icon of its own, which a
  // double click at a person's pace restores.
  ShowWindow(h, SW_MINIMIZE);
  Pump(500);
  RECT ic;
  GetWindowRect(h, &ic);
  Mouse(At(ic.left + 16, ic.top + 16) + " click --repeat 2 --delay 150 1");
  Pump(1000);
  Check(!IsIconic(h), "a double click on the icon did not restore it");

  DestroyWindow(h);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (g_failures == 0)
    printf("sdl pointer smoke: all checks passed\n");
  return g_failures ? 1 : 0;
}
