// testwnd.h - a window class that logs its messages, for the USER tests.
#pragma once

#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testwnd {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Logged> &Log() {
  static std::vector<Logged> log;
  return log;
}

// Messages of one window, in order, leaving out the noise of the mouse
// cursor and hit testing.
inline std::vector<UINT> MessagesOf(HWND hwnd) {
  std::vector<UINT> out;
  for (const Logged &l : Log())
    if (l.hwnd == hwnd && l.msg != WM_SETCURSOR && l.msg != WM_NCHITTEST &&
        l.msg != WM_GETTEXT && l.msg != WM_GETTEXTLENGTH)
      out.push_back(l.msg);
  return out;
}

inline bool Received(HWND hwnd, UINT msg) {
  for (const Logged &l : Log())
    if (l.hwnd == hwnd && l.msg == msg)
      return true;
  return false;
}

// Every window of the test classes as it was made: the log a test may
// clear does not hold them all.
inline std::vector<HWND> &Made() {
  static std::vector<HWND> made;
  return made;
}

// What the window procedure does beyond logging, per test.
inline WNDPROCPTR &Override() {
  static WNDPROCPTR p = nullptr;
  return p;
}

inline LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_NCCREATE)
    Made().push_back(hwnd);
  if (Override()) {
    LRESULT r = Override()(hwnd, msg, wParam, lParam);
    if (r != -12345)
      return r;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void Register(LPCSTR name, UINT style = 0, HBRUSH brush = 0,
                     int wndExtra = 0) {
  WNDCLASS wc{};
  wc.style         = style;
  wc.lpfnWndProc   = LoggingProc;
  wc.cbWndExtra    = wndExtra;
  wc.hInstance     = 1;
  wc.hCursor       = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClass(&wc), 0);
}

// A headless screen and the test classes.
class Screen : public ::testing::Test {
protected:
  void SetUp() override {
    TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
    Log().clear();
    Override() = nullptr;
    Register("TestWnd", CS_DBLCLKS, HBRUSH(COLOR_WINDOW + 1), 8);
    Register("TestGrey", 0, HBRUSH(COLOR_BTNFACE + 1));
  }
  // Where a suite runs in one process (Windows), what a test left behind
  // must not meet the next one: its windows go, and the classes with them.
  void TearDown() override {
    Override() = nullptr; // the test's own procedure is done with
    for (int i = 0; i < 100; i++) {
      HWND h = GetWindow(GetDesktopWindow(), GW_CHILD);
      if (!h)
        break;
      DestroyWindow(h);
    }
    // The desktop may not list the top-level windows: those of the test
    // classes are known all the same.
    for (HWND h : std::vector<HWND>(Made()))
      if (IsWindow(h))
        DestroyWindow(h);
    Made().clear();
    TestPumpMessages();
    UnregisterClass("TestWnd", 1);
    UnregisterClass("TestGrey", 1);
  }
  // A visible top-level window with a caption.
  HWND Top(int x = 50, int y = 40, int cx = 200, int cy = 150,
           DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                         WS_VISIBLE) {
    HWND h =
        CreateWindow("TestWnd", "Test", style, x, y, cx, cy, 0, 0, 1, nullptr);
    EXPECT_NE(h, 0);
    return h;
  }
};

} // namespace testwnd
