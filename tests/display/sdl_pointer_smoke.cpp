// sdl_pointer_smoke.cpp - the real mouse on the SDL display, moved by
// xdotool under Xvfb: a pressed push button follows the pointer off and
// back (with the mouse captured), and a double click at the user's pace
// restores a window from its own icon. Run by sdl_smoke.sh. The tests
// share one window with a push button, made once for the suite.
#include "smoke.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int g_clicks  = 0;
HWND g_main   = 0;
HWND g_button = 0;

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
  if (system(cmd.c_str()) != 0)
    ADD_FAILURE() << cmd << " failed";
}

std::string At(int x, int y) {
  return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

bool Pushed(HWND button) {
  return (SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Whether the program has taken the pointer's move to x, y.
bool PointerAt(int x, int y) {
  POINT p;
  GetCursorPos(&p);
  return p.x == x && p.y == y;
}

class SdlPointer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!RegisterSmokeClass("Pointer", Proc, 0, HBRUSH(COLOR_BTNFACE + 1)))
      return;
    g_main   = CreateSmokeMain("Pointer", "Pointer test", 100, 100, 300, 200);
    g_button = CreateWindow("BUTTON", "Press",
                            WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100,
                            30, g_main, HMENU(5), SmokeInstance(), nullptr);
    ShowWindow(g_main, SW_SHOWNORMAL);
    UpdateWindow(g_main);
    Pump(500);
  }
  // The window's end ends the loop too (WM_DESTROY posts the quit).
  static void TearDownTestSuite() {
    if (!g_main || !IsWindow(g_main))
      return;
    DestroyWindow(g_main);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  void SetUp() override {
    ASSERT_NE(g_main, 0) << "no window";
    ASSERT_NE(g_button, 0) << "no button";
  }
};

// Pressed, then dragged off inside the window, out of it, and back.
TEST_F(SdlPointer, PressedButtonFollowsThePointerOffAndBack) {
  POINT c{70, 35};
  ClientToScreen(g_main, &c);
  Mouse(At(c.x, c.y) + " mousedown 1");
  EXPECT_TRUE(PumpUntil(3000, [] { return Pushed(g_button); }))
      << "the press does not push the button in";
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
    PumpUntil(3000, [&] {
      return PointerAt(s.x, s.y) && Pushed(g_button) == s.pushed;
    });
    EXPECT_TRUE(PointerAt(s.x, s.y)) << s.what << ": the move never came";
    EXPECT_EQ(Pushed(g_button), s.pushed) << s.what;
  }
  // The release ends the button's capture.
  Mouse("mouseup 1");
  PumpUntil(3000, [] { return GetCapture() == 0; });
  EXPECT_EQ(GetCapture(), 0) << "released: the button holds the mouse";
  EXPECT_EQ(g_clicks, 0) << "released off the button, yet it clicked";
  EXPECT_FALSE(Pushed(g_button)) << "released: still pushed";
  Mouse(At(c.x, c.y) + " click 1");
  EXPECT_TRUE(PumpUntil(3000, [] { return g_clicks == 1; }))
      << "a click on the button did not click";
}

// No window manager: the window stands as an icon of its own, which a
// double click at a person's pace restores.
TEST_F(SdlPointer, DoubleClickAtAPersonsPaceRestoresTheIcon) {
  ShowWindow(g_main, SW_MINIMIZE);
  Pump(500);
  RECT ic;
  GetWindowRect(g_main, &ic);
  Mouse(At(ic.left + 16, ic.top + 16) + " click --repeat 2 --delay 150 1");
  EXPECT_TRUE(PumpUntil(5000, [] { return !IsIconic(g_main); }))
      << "a double click on the icon did not restore it";
}

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  return RunSmokeTests(hInstance, "sdl_pointer_smoke");
}
