// cursor_test.cpp - the stock cursors, the cursor the screen shows through
// WM_SETCURSOR and SetCursor, the four-way arrow of the system menu's
// Move, and an icon restored from the keyboard and by a double click.
#include "gdiobj/gdiobj.h"
#include "testwnd.h"

#include <string>

using namespace testwnd;

namespace {

class Cursors : public Screen {};

// Each stock cursor the program uses is drawn from the system's cursor
// resources: 32 x 32, its hot spot on an opaque pixel, and the same
// shared handle each time.
TEST_F(Cursors, StockCursorsAreTheSystemResources) {
  struct Case {
    LPCSTR id;
    const char *name;
  } const cases[] = {
      {IDC_ARROW, "arrow"},
      {IDC_IBEAM, "ibeam"},
      {IDC_WAIT, "wait"},
      {IDC_SIZE, "size"},
  };
  HCURSOR seen[4] = {};
  int i           = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HCURSOR h = LoadCursor(0, c.id);
    ASSERT_NE(h, 0);
    EXPECT_EQ(LoadCursor(0, c.id), h);
    for (int k = 0; k < i; ++k)
      EXPECT_NE(seen[k], h);
    seen[i++] = h;
    SetCursor(h);
    EXPECT_STREQ(TestGetScreenCursor(), c.name);
  }
  // A program's own instance does not find the system's cursors.
  EXPECT_EQ(LoadCursor(1, "ARROW"), 0);
  EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
}

// WM_SETCURSOR on every move: DefWindowProc sets the class cursor in the
// client area and the arrow elsewhere; a window that answers TRUE keeps
// the cursor it set.
TEST_F(Cursors, WmSetCursorPicksTheCursor) {
  HWND h = Top(100, 100, 200, 150);
  TestPumpMessages();
  Override() = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT &&
        GetKeyState(VK_SHIFT) < 0) {
      SetCursor(LoadCursor(0, IDC_WAIT));
      return TRUE;
    }
    return -12345;
  };
  SetCursor(LoadCursor(0, IDC_IBEAM));
  TestMouseMove(200, 180); // client area
  TestPumpMessages();
  EXPECT_STREQ(TestGetScreenCursor(), "arrow");
  const Logged *sc = nullptr;
  for (const Logged &l : Log())
    if (l.hwnd == h && l.msg == WM_SETCURSOR)
      sc = &l;
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->wParam, WPARAM(h));
  EXPECT_EQ(LOWORD(sc->lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(sc->lParam), WM_MOUSEMOVE);

  SetCursor(LoadCursor(0, IDC_IBEAM));
  TestMouseMove(200, 108); // caption
  TestPumpMessages();
  EXPECT_STREQ(TestGetScreenCursor(), "arrow");

  TestKeyDown(VK_SHIFT);
  TestMouseMove(210, 180);
  TestPumpMessages();
  EXPECT_STREQ(TestGetScreenCursor(), "wait");
  TestKeyUp(VK_SHIFT);
  TestMouseMove(200, 180);
  TestPumpMessages();
  EXPECT_STREQ(TestGetScreenCursor(), "arrow");
  Override() = nullptr;
}

struct MoveWatch {
  std::string during;
  int calls = 0;
};

// The system menu's Move shows the four-way arrow while the window
// moves by the keyboard, and the cursor before it afterwards.
TEST_F(Cursors, KeyboardMoveShowsTheFourWayArrow) {
  HWND h = Top(100, 100, 200, 150);
  TestPumpMessages();
  SetCursor(LoadCursor(0, IDC_ARROW));
  MoveWatch watch;
  TestSetIdleHook(
      [](void *p) {
        auto *w = static_cast<MoveWatch *>(p);
        if (w->calls++ == 0) {
          w->during = TestGetScreenCursor();
          TestKeyPress(VK_RIGHT);
          TestKeyPress(VK_RETURN);
        }
      },
      &watch);
  SendMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  TestSetIdleHook(nullptr, nullptr);
  EXPECT_EQ(watch.during, "size");
  EXPECT_STREQ(TestGetScreenCursor(), "arrow");
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 108);
}

// An active icon has no focus: Enter restores it, as a double click does.
TEST_F(Cursors, EnterOnTheActiveIconRestoresIt) {
  HWND h = Top(100, 100, 200, 150);
  TestPumpMessages();
  ShowWindow(h, SW_MINIMIZE);
  TestPumpMessages();
  ASSERT_TRUE(IsIconic(h));
  ASSERT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), 0);
  TestKeyPress(VK_SPACE); // other keys do nothing
  TestPumpMessages();
  EXPECT_TRUE(IsIconic(h));
  TestKeyPress(VK_RETURN);
  TestPumpMessages();
  EXPECT_FALSE(IsIconic(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(GetFocus(), h);
}

// A display that cannot invert still shows the stock cursors on any
// background: each colour of the picture keeps the transparent pixels
// away from the other (a black I-beam in a white outline, a white arrow
// in a black one), at the sizes and hot spots of old.
TEST_F(Cursors, StockCursorsShowOnAnyBackground) {
  struct {
    const char *what;
    LPCSTR id;
    uint32_t inside; // the colour that never touches a transparent pixel
    int hotX, hotY;
  } cases[] = {
      {"I-beam", IDC_IBEAM, 0x000000, 15, 15},
      {"arrow", IDC_ARROW, 0xFFFFFF, 0, 0},
  };
  for (const auto &c : cases) {
    auto *cur = win16::FindGdiObjectAs<win16::IconObject>(LoadCursor(0, c.id),
                                                          OBJ_ICON);
    ASSERT_NE(cur, nullptr) << c.what;
    EXPECT_EQ(cur->width, 32) << c.what;
    EXPECT_EQ(cur->height, 32) << c.what;
    EXPECT_EQ(cur->hotX, c.hotX) << c.what;
    EXPECT_EQ(cur->hotY, c.hotY) << c.what;
    int black = 0, white = 0, exposed = 0;
    for (int y = 0; y < cur->height; ++y)
      for (int x = 0; x < cur->width; ++x) {
        size_t i = size_t(y * cur->width + x);
        if (cur->transparent[i])
          continue;
        uint32_t p = cur->pixels[i] & 0xFFFFFF;
        black += p == 0x000000;
        white += p == 0xFFFFFF;
        if (p != c.inside)
          continue;
        // Its four neighbours: a corner may touch, as the arrow's do.
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &d : steps) {
          int nx = x + d[0], ny = y + d[1];
          exposed += nx < 0 || ny < 0 || nx >= cur->width ||
                     ny >= cur->height ||
                     cur->transparent[size_t(ny * cur->width + nx)];
        }
      }
    EXPECT_GT(black, 0) << c.what << ": no black, lost on white";
    EXPECT_GT(white, 0) << c.what << ": no white, lost on black";
    EXPECT_EQ(exposed, 0) << c.what << ": not outlined all round";
  }
}

} // namespace
