// input_test.cpp - mouse and keyboard input through the queue: routing,
// activation, disabled windows, double clicks, keys and characters,
// capture, the wheel, caption dragging, caption buttons, scroll bars,
// the system menu hook, timers and the loop with its idle hook.
#include "user/user.h"
#include "testwnd.h"

#include <functional>

using namespace testwnd;

namespace {

class Input : public Screen {};

std::vector<UINT> ClientMouse(HWND h) {
  std::vector<UINT> out;
  for (UINT m : MessagesOf(h))
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
      out.push_back(m);
  return out;
}

const Logged *Find(HWND h, UINT msg) {
  for (const Logged &l : Log())
    if (l.hwnd == h && l.msg == msg)
      return &l;
  return nullptr;
}

TEST_F(Input, ClickGoesToTheChildUnderTheMouseInClientCoordinates) {
  HWND top   = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 40, 30, 50,
                            50, top, HMENU(1), 1, 0);
  HWND other = Top(400, 0, 100, 100);
  ASSERT_EQ(GetActiveWindow(), other);
  Log().clear();
  TestClick(45, 37);
  TestPumpMessages();
  std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  EXPECT_EQ(ClientMouse(child), want);
  const Logged *down = Find(child, WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(LOWORD(down->lParam), 5);
  EXPECT_EQ(HIWORD(down->lParam), 7);
  EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
  // The click activated the top-level window, asked through the child.
  EXPECT_TRUE(Received(child, WM_MOUSEACTIVATE));
  EXPECT_EQ(GetActiveWindow(), top);
  const Logged *act = Find(top, WM_ACTIVATE);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->wParam, WA_CLICKACTIVE);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 45);
  EXPECT_EQ(pt.y, 37);
}

TEST_F(Input, DisabledWindowsGetNoInput) {
  HWND top   = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 40, 30, 50,
                            50, top, HMENU(1), 1, 0);
  SetFocus(child);
  EnableWindow(child, FALSE);
  Log().clear();
  TestClick(45, 37);
  TestKeyPress('A');
  TestPumpMessages();
  EXPECT_TRUE(ClientMouse(child).empty());
  EXPECT_FALSE(Received(child, WM_KEYDOWN));

  // A disabled top-level window (a modal box's owner): nothing reaches
  // it, and a click brings its enabled popup forward.
  EnableWindow(child, TRUE);
  HWND popup = CreateWindow("TestWnd", "", WS_POPUP | WS_VISIBLE | WS_CAPTION,
                            400, 300, 100, 80, top, 0, 1, 0);
  SetActiveWindow(top);
  SetFocus(child);
  EnableWindow(top, FALSE);
  EXPECT_NE(GetFocus(), child);
  Log().clear();
  TestClick(45, 37);
  TestClick(10, 10);
  TestKeyPress('B');
  TestPumpMessages();
  EXPECT_TRUE(ClientMouse(child).empty());
  EXPECT_TRUE(ClientMouse(top).empty());
  EXPECT_FALSE(Received(child, WM_CHAR));
  EXPECT_FALSE(Received(top, WM_CHAR));
  EXPECT_EQ(GetActiveWindow(), popup);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND dbl = CreateWindow("TestWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                          0, 0, 1, 0);
  HWND plain = CreateWindow("TestGrey", "", WS_POPUP | WS_VISIBLE, 200, 0, 100,
                            100, 0, 0, 1, 0);
  WNDPROCPTR p = GetWindowProc(plain);
  ASSERT_EQ(p, LoggingProc);
  Log().clear();
  TestDoubleClick(50, 50);
  TestDoubleClick(250, 50);
  TestPumpMessages();
  std::vector<UINT> wantDbl   = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                 WM_LBUTTONUP};
  std::vector<UINT> wantPlain = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                 WM_LBUTTONUP};
  EXPECT_EQ(ClientMouse(dbl), wantDbl);
  EXPECT_EQ(ClientMouse(plain), wantPlain);
  // Two clicks far apart are two clicks.
  Log().clear();
  TestClick(10, 10);
  TestClick(60, 60);
  TestPumpMessages();
  EXPECT_FALSE(Received(dbl, WM_LBUTTONDBLCLK));
}

TEST_F(Input, KeysAndCharactersGoToTheFocus) {
  HWND top   = Top();
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                            top, HMENU(1), 1, 0);
  SetFocus(child);
  Log().clear();
  TestKeyPress('A');
  TestKeyPressWith('A', TRUE, FALSE, FALSE);
  TestTypeText("\xC3\xA9\xE2\x82\xAC"); // é €
  TestKeyPress(VK_RETURN);
  TestPumpMessages();
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const Logged &l : Log())
    if (l.hwnd == child && l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST &&
        l.wParam != VK_SHIFT)
      keys.push_back({l.msg, l.wParam});
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},       {WM_KEYUP, 'A'},
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'},       {WM_KEYUP, 'A'},
      {WM_CHAR, 0xE9},   {WM_CHAR, 0x20AC},    {WM_KEYDOWN, VK_RETURN},
      {WM_CHAR, '\r'},   {WM_KEYUP, VK_RETURN}};
  EXPECT_EQ(keys, want);
  EXPECT_FALSE(Received(top, WM_KEYDOWN));
}

TEST_F(Input, AltMakesSystemKeysAndAltF4Closes) {
  HWND h = Top();
  Log().clear();
  TestKeyDown(VK_MENU);
  TestKeyDown('X');
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0); // not yet retrieved
  TestPumpMessages();
  EXPECT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
  TestKeyUp('X');
  TestKeyUp(VK_MENU);
  TestPumpMessages();
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
  const Logged *sys = nullptr;
  for (const Logged &l : Log())
    if (l.msg == WM_SYSKEYDOWN && l.wParam == 'X')
      sys = &l;
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->lParam & KF_ALTDOWN_LPARAM, KF_ALTDOWN_LPARAM);
  EXPECT_TRUE(Received(h, WM_SYSCHAR));
  EXPECT_FALSE(Received(h, WM_CHAR));

  TestKeyPressWith(VK_F4, FALSE, FALSE, TRUE);
  TestPumpMessages();
  EXPECT_TRUE(Received(h, WM_CLOSE));
  EXPECT_FALSE(IsWindow(h));
}

HWND g_menuFor      = 0;
bool g_menuKeyboard = false;
int g_menuX = 0, g_menuY = 0;
void FakeTrack(HWND hwnd, int x, int y, bool byKeyboard) {
  g_menuFor      = hwnd;
  g_menuKeyboard = byKeyboard;
  g_menuX        = x;
  g_menuY        = y;
}

TEST_F(Input, SystemMenuOpensFromBoxAltSpaceAndIcon) {
  win16::user::ReplaceSystemMenuForTest(FakeTrack);
  HWND h = Top(100, 100, 200, 120);
  TestPumpMessages();
  TestClick(100 + 1 + 9, 100 + 1 + 9); // the system-menu box
  TestPumpMessages();
  EXPECT_EQ(g_menuFor, h);
  EXPECT_FALSE(g_menuKeyboard);
  EXPECT_EQ(g_menuX, 101);
  EXPECT_EQ(g_menuY, 120);

  g_menuFor = 0;
  TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE);
  TestPumpMessages();
  EXPECT_EQ(g_menuFor, h);
  EXPECT_TRUE(g_menuKeyboard);

  // The icon of a minimized window: a click opens the menu...
  ShowWindow(h, SW_MINIMIZE);
  TestPumpMessages();
  RECT ic;
  GetWindowRect(h, &ic);
  g_menuFor = 0;
  TestClick(ic.left + 10, ic.top + 10);
  TestPumpMessages();
  EXPECT_EQ(g_menuFor, h);
  EXPECT_TRUE(IsIconic(h));
  // ... and a double click restores the window.
  g_menuFor = 0;
  TestDoubleClick(ic.left + 10, ic.top + 10);
  TestPumpMessages();
  EXPECT_EQ(g_menuFor, 0);
  EXPECT_FALSE(IsIconic(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_TRUE(Received(h, WM_QUERYOPEN));

  // A double click on the system-menu box closes the window.
  TestDoubleClick(100 + 9, 100 + 9);
  TestPumpMessages();
  EXPECT_FALSE(IsWindow(h));
  win16::user::ReplaceSystemMenuForTest(nullptr);
}

TEST_F(Input, MinimizeButtonMinimizes) {
  HWND h = Top(100, 100, 200, 120);
  TestPumpMessages();
  // The minimize button is the rightmost 18 px of the caption.
  TestClick(100 + 200 - 1 - 9, 100 + 9);
  TestPumpMessages();
  EXPECT_TRUE(IsIconic(h));
  const Logged *sc = Find(h, WM_SYSCOMMAND);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->wParam, SC_MINIMIZE);
}

// A caption button acts only when the button comes up over the one that
// was pressed; moving off and back on still counts.
TEST_F(Input, CaptionButtonsActOnAReleaseOverThem) {
  // Window at (100, 100), 200 wide: the maximize button covers screen x
  // 281..298, the minimize button 262..279, the caption's row y 101..118.
  const int minX = 270, maxX = 290, titleX = 200, y = 109;
  struct Case {
    const char *what;
    int pressX;
    std::vector<int> movesX;
    int releaseX;
    WPARAM command; // 0: none
  } cases[] = {
      {"minimize, released on it", minX, {}, minX, SC_MINIMIZE},
      {"minimize, released on the title", minX, {titleX}, titleX, 0},
      {"minimize, off and back on", minX, {titleX, minX}, minX, SC_MINIMIZE},
      {"maximize, released on it", maxX, {}, maxX, SC_MAXIMIZE},
      {"maximize, released on minimize", maxX, {minX}, minX, 0},
  };
  for (const Case &c : cases) {
    HWND h = Top(100, 100, 200, 120,
                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                     WS_MAXIMIZEBOX | WS_VISIBLE);
    TestPumpMessages();
    Log().clear();
    TestMouseDown(0, c.pressX, y);
    for (int x : c.movesX)
      TestMouseMove(x, y);
    TestMouseUp(0, c.releaseX, y);
    TestPumpMessages();
    const Logged *sc = Find(h, WM_SYSCOMMAND);
    if (c.command) {
      ASSERT_NE(sc, nullptr) << c.what;
      EXPECT_EQ(sc->wParam, c.command) << c.what;
    } else {
      EXPECT_EQ(sc, nullptr) << c.what;
      EXPECT_FALSE(IsIconic(h) || IsZoomed(h)) << c.what;
    }
    EXPECT_EQ(GetCapture(), 0) << c.what;
    DestroyWindow(h);
  }
}

TEST_F(Input, EscapeEndsAKeyboardMoveWhereItBegan) {
  HWND h = Top(100, 100, 200, 120);
  TestPumpMessages();
  Log().clear();
  PostMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  TestKeyPress(VK_RIGHT);
  TestKeyPress(VK_DOWN);
  TestKeyPress(VK_ESCAPE);
  TestPumpMessages();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_FALSE(Received(h, WM_MOVE)); // only its outline moved
  EXPECT_EQ(GetCapture(), 0);
}

// A move drags a grey outline (every other pixel inverted) and leaves
// the window where it is; the window moves once, where the outline was
// let go, or not at all after Esc.
struct OutlineMove {
  std::function<void()> move, finish;
  bool seen = false, windowStayed = false, outlined = false;
  DWORD under = 0; // the outline's top-left pixel before the move
};

void OutlineStep(void *p) {
  auto *o = static_cast<OutlineMove *>(p);
  if (o->seen)
    return;
  o->seen = true;
  RECT r;
  GetWindowRect(GetActiveWindow(), &r);
  o->windowStayed = r.left == 100 && r.top == 100;
  // The outline's corner, at (150, 132): x + y even, so inverted.
  o->outlined = TestGetScreenPixel(150, 132) == (o->under ^ 0xFFFFFFu) &&
                TestGetScreenPixel(151, 132) == o->under;
  o->finish();
}

TEST_F(Input, MovingDragsAnOutlineAndMovesTheWindowOnce) {
  struct {
    const char *what;
    bool mouse;
    bool escape;
  } cases[] = {
      {"mouse, let go", true, false},
      {"mouse, Esc", true, true},
      {"keyboard, Enter", false, false},
      {"keyboard, Esc", false, true},
  };
  for (const auto &c : cases) {
    HWND h = Top(100, 100, 200, 120);
    TestPumpMessages();
    OutlineMove o;
    o.under = TestGetScreenPixel(150, 132);
    Log().clear();
    if (c.mouse) {
      TestMouseDown(0, 200, 108);
      TestMouseMove(250, 140);
    } else {
      PostMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
      for (int i = 0; i < 50 / 8 + 1; ++i)
        TestKeyPress(VK_RIGHT);
      for (int i = 0; i < 4; ++i)
        TestKeyPress(VK_DOWN);
    }
    bool escape = c.escape, mouse = c.mouse;
    o.finish = [=] {
      if (escape)
        TestKeyPress(VK_ESCAPE);
      else if (mouse)
        TestMouseUp(0, 250, 140);
      else
        TestKeyPress(VK_RETURN);
    };
    TestSetIdleHook(OutlineStep, &o);
    TestPumpMessages();
    TestSetIdleHook(nullptr, nullptr);
    if (mouse && escape) {
      TestMouseUp(0, 250, 140);
      TestPumpMessages();
    }
    EXPECT_TRUE(o.seen) << c.what;
    EXPECT_TRUE(o.windowStayed) << c.what << ": moved live";
    // The keyboard moves by 8: 7 steps right and 4 down.
    int wantX = c.escape ? 100 : c.mouse ? 150 : 156;
    int wantY = c.escape ? 100 : 132;
    if (c.mouse) {
      EXPECT_TRUE(o.outlined) << c.what << ": no outline";
    }
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, wantX) << c.what;
    EXPECT_EQ(r.top, wantY) << c.what;
    int moves = 0;
    for (const Logged &l : Log())
      moves += l.hwnd == h && l.msg == WM_MOVE;
    EXPECT_EQ(moves, c.escape ? 0 : 1) << c.what;
    // No outline is left behind: the window's black frame where it went,
    // what was there before where it stayed.
    if (c.escape) {
      EXPECT_EQ(TestGetScreenPixel(150, 132), o.under) << c.what;
    } else {
      EXPECT_EQ(TestGetScreenPixel(wantX, wantY), 0x000000u) << c.what;
      EXPECT_EQ(TestGetScreenPixel(wantX + 1, wantY), 0x000000u) << c.what;
    }
    EXPECT_EQ(GetCapture(), 0) << c.what;
    DestroyWindow(h);
    TestPumpMessages();
  }
}

TEST_F(Input, DraggingTheCaptionMovesTheWindow) {
  HWND h = Top(100, 100, 200, 120);
  TestPumpMessages();
  TestMouseDown(0, 200, 108);
  TestMouseMove(220, 118);
  TestMouseMove(250, 140);
  TestMouseUp(0, 250, 140);
  TestPumpMessages();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 132);
  EXPECT_EQ(r.right, 350);
  EXPECT_TRUE(Received(h, WM_MOVE));
  EXPECT_EQ(GetCapture(), 0);
  // The screen shows it at its new place.
  EXPECT_EQ(TestGetScreenPixel(150, 132), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(120, 110), 0x008080u);
  // Keyboard move: SC_MOVE, arrows, Enter.
  PostMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
  TestKeyPress(VK_RIGHT);
  TestKeyPress(VK_DOWN);
  TestKeyPress(VK_RETURN);
  TestPumpMessages();
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 158);
  EXPECT_EQ(r.top, 140);
}

TEST_F(Input, CaptureGetsTheMouseEverywhere) {
  HWND a = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND b = Top(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  Log().clear();
  TestMouseMove(250, 50);
  TestPumpMessages();
  const Logged *mv = Find(a, WM_MOUSEMOVE);
  ASSERT_NE(mv, nullptr);
  EXPECT_EQ(int16_t(LOWORD(mv->lParam)), 250);
  EXPECT_FALSE(Received(b, WM_MOUSEMOVE));
  ReleaseCapture();
  TestMouseMove(251, 50);
  TestPumpMessages();
  EXPECT_TRUE(Received(b, WM_MOUSEMOVE));
}

// Another program taking the activation draws our active window's caption
// inactive and tells every window WM_ACTIVATEAPP; a click into the window
// takes the activation back, and the caption is active again.
TEST_F(Input, AnotherProgramActivatedDrawsTheCaptionInactive) {
  HWND other = Top(300, 250, 200, 150);
  HWND top   = Top(50, 40, 200, 150);
  ASSERT_EQ(GetActiveWindow(), top);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                            top, HMENU(1), 1, 0);
  SetFocus(child);
  TestPumpMessages();
  RECT rc;
  GetWindowRect(top, &rc);
  // In the caption between the system-menu box and the title.
  auto caption = [&] {
    return TestPixelToColorRef(TestGetScreenPixel(rc.left + 30, rc.top + 3));
  };
  auto appActivations = [](HWND h) {
    std::vector<WPARAM> v;
    for (const Logged &l : Log())
      if (l.hwnd == h && l.msg == WM_ACTIVATEAPP)
        v.push_back(l.wParam);
    return v;
  };
  const std::vector<WPARAM> off{FALSE}, on{TRUE};
  ASSERT_EQ(caption(), GetSysColor(COLOR_ACTIVECAPTION));

  Log().clear();
  TestOtherAppActivated();
  TestOtherAppActivated(); // told twice: said once
  TestPumpMessages();
  EXPECT_EQ(caption(), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(appActivations(top), off);
  EXPECT_EQ(appActivations(other), off);
  const Logged *nc = Find(top, WM_NCACTIVATE);
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(nc->wParam, WPARAM(FALSE));
  EXPECT_FALSE(Received(child, WM_KILLFOCUS)); // it comes back to the child
  EXPECT_EQ(GetActiveWindow(), top);

  Log().clear();
  POINT pt{100, 60};
  ClientToScreen(top, &pt);
  TestClick(pt.x, pt.y);
  TestPumpMessages();
  EXPECT_EQ(caption(), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(appActivations(top), on);
  EXPECT_EQ(appActivations(other), on);
  EXPECT_EQ(GetActiveWindow(), top);
}

// The wheel goes to the window under the pointer, wherever the focus is,
// and DefWindowProc passes it up; over the desktop it goes nowhere.
TEST_F(Input, WheelGoesToTheWindowUnderThePointerAndUpToItsParent) {
  HWND top     = Top(50, 40, 200, 150);
  HWND focused = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 20,
                              20, top, HMENU(1), 1, 0);
  HWND under   = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 100, 50, 40,
                              40, top, HMENU(2), 1, 0);
  SetFocus(focused);
  POINT pt{10, 10};
  ClientToScreen(under, &pt);
  Log().clear();
  TestMouseWheel(pt.x, pt.y, -240);
  TestPumpMessages();
  const Logged *w = Find(under, WM_MOUSEWHEEL);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(int16_t(w->wParam), -240);
  EXPECT_FALSE(Received(focused, WM_MOUSEWHEEL));
  EXPECT_TRUE(Received(top, WM_MOUSEWHEEL)); // DefWindowProc passes it up

  Log().clear();
  TestMouseWheel(600, 450, -WHEEL_DELTA); // the desktop
  TestPumpMessages();
  EXPECT_FALSE(Received(focused, WM_MOUSEWHEEL));
  EXPECT_FALSE(Received(top, WM_MOUSEWHEEL));
}

// Two lists side by side, as in a file dialog: a notch over one moves
// that one, though the focus is in the other, which could scroll too.
TEST_F(Input, WheelScrollsTheListUnderThePointerNotTheFocusedOne) {
  HWND top = Top(20, 20, 400, 300);
  HWND lists[2];
  for (int i = 0; i < 2; ++i) {
    lists[i] = CreateWindow(
        "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL,
        10 + 180 * i, 10, 150, 120, top, HMENU(10 + i), 1, 0);
    ASSERT_NE(lists[i], 0);
    for (int n = 0; n < 40; ++n)
      SendMessage(lists[i], LB_ADDSTRING, 0,
                  LPARAM(("item " + std::to_string(n)).c_str()));
  }
  HWND files = lists[0], dirs = lists[1];
  SetFocus(dirs);
  TestPumpMessages();
  RECT rc;
  GetWindowRect(files, &rc);
  TestMouseWheel((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2,
                 -WHEEL_DELTA);
  TestPumpMessages();
  EXPECT_EQ(SendMessage(files, LB_GETTOPINDEX, 0, 0), 3);
  EXPECT_EQ(SendMessage(dirs, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(GetFocus(), dirs);
}

std::vector<std::pair<UINT, WPARAM>> g_scrolls;
LRESULT LogScroll(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL)
    g_scrolls.push_back(
        {wParam, wParam == SB_THUMBTRACK || wParam == SB_THUMBPOSITION
                     ? LOWORD(lParam)
                     : 0});
  return -12345;
}

TEST_F(Input, ScrollBarClicksAndThumbDrag) {
  Override() = LogScroll;
  HWND h     = CreateWindow("TestWnd", "",
                            WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 0,
                            100, 200, 0, 0, 1, 0);
  SetScrollRange(h, SB_VERT, 0, 100, TRUE);
  SetScrollPos(h, SB_VERT, 0, TRUE);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
  int mn, mx;
  GetScrollRange(h, SB_VERT, &mn, &mx);
  EXPECT_EQ(mx, 100);
  RECT rc;
  GetClientRect(h, &rc);
  EXPECT_EQ(rc.right, 100 - 2 - 17);
  TestPumpMessages();
  int barX = 1 + 81 + 8;
  TestClick(barX, 1 + 190); // down arrow
  TestClick(barX, 1 + 5);   // up arrow
  TestClick(barX, 150);     // below the thumb
  TestPumpMessages();
  std::vector<std::pair<UINT, WPARAM>> want = {
      {SB_LINEDOWN, 0},  {SB_ENDSCROLL, 0}, {SB_LINEUP, 0},
      {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0},  {SB_ENDSCROLL, 0}};
  EXPECT_EQ(g_scrolls, want);
  // The thumb sits just below the up arrow at position 0; drag it to the
  // end of the track.
  g_scrolls.clear();
  TestMouseDown(0, barX, 1 + 17 + 8);
  TestMouseMove(barX, 1 + 198 - 17 - 8);
  TestMouseUp(0, barX, 1 + 198 - 17 - 8);
  TestPumpMessages();
  ASSERT_GE(g_scrolls.size(), 3u);
  EXPECT_EQ(g_scrolls[0].first, SB_THUMBTRACK);
  EXPECT_EQ(g_scrolls[0].second, 100u);
  EXPECT_EQ(g_scrolls[g_scrolls.size() - 2].first, SB_THUMBPOSITION);
  EXPECT_EQ(g_scrolls[g_scrolls.size() - 2].second, 100u);
  EXPECT_EQ(g_scrolls.back().first, SB_ENDSCROLL);
  // The bar is drawn: black frame, grey arrows.
  EXPECT_EQ(TestGetScreenPixel(1 + 81, 100), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(barX, 1 + 2), 0xC0C0C0u);
}

// A held press on a frame part shows it pressed only while the pointer
// is over it; let go elsewhere, the part does nothing.
struct HeldPress {
  int overX, overY, offX, offY; // screen points on the part and off it
  int probeX, probeY;           // a pixel whose colour shows the state
  std::vector<DWORD> seen;      // the probe at each step
  int step = 0;
};

void HeldPressStep(void *p) {
  auto *h = static_cast<HeldPress *>(p);
  if (h->step >= 3)
    return;
  h->seen.push_back(TestGetScreenPixel(h->probeX, h->probeY));
  switch (h->step++) {
  case 0:
    TestMouseMove(h->offX, h->offY);
    break;
  case 1:
    TestMouseMove(h->overX, h->overY);
    break;
  case 2:
    TestMouseUp(0, h->offX, h->offY);
    break;
  }
}

TEST_F(Input, FramePartsLookPressedOnlyWhileThePointerIsOverThem) {
  win16::user::ReplaceSystemMenuForTest(FakeTrack);
  Override() = LogScroll;
  // Window at (100, 100), 200 x 150: the caption's row is y 101..118, the
  // system-menu box x 101..118, minimize 262..279, maximize 281..298; the
  // scroll bar's down arrow ends at the client area's bottom.
  HWND h = Top(100, 100, 200, 150,
               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                   WS_MAXIMIZEBOX | WS_VSCROLL | WS_VISIBLE);
  SetScrollRange(h, SB_VERT, 0, 100, TRUE);
  SetScrollPos(h, SB_VERT, 50, TRUE);
  RECT rc;
  GetClientRect(h, &rc);
  POINT br{rc.right, rc.bottom};
  ClientToScreen(h, &br);
  const DWORD white = 0xFFFFFF, shadow = 0x808080, face = 0xC0C0C0;
  struct {
    const char *what;
    int x, y;           // on the part
    int probeX, probeY; // top row of the face, or inside the box
    DWORD up, down;
  } cases[] = {
      {"minimize", 270, 109, 265, 101, white, shadow},
      {"maximize", 290, 109, 285, 101, white, shadow},
      {"system-menu box", 105, 109, 102, 102, face, 0x3F3F3F},
      {"scroll-bar down arrow", br.x + 8, br.y - 8, br.x + 5, br.y - 16, white,
       shadow},
  };
  TestPumpMessages();
  for (const auto &c : cases) {
    HeldPress hp{c.x, c.y, 200, 160, c.probeX, c.probeY, {}, 0};
    EXPECT_EQ(TestGetScreenPixel(c.probeX, c.probeY), c.up) << c.what;
    Log().clear();
    g_scrolls.clear();
    g_menuFor = 0;
    TestSetIdleHook(HeldPressStep, &hp);
    TestMouseDown(0, c.x, c.y);
    TestPumpMessages();
    TestSetIdleHook(nullptr, nullptr);
    std::vector<DWORD> want = {c.down, c.up, c.down};
    EXPECT_EQ(hp.seen, want) << c.what;
    EXPECT_EQ(TestGetScreenPixel(c.probeX, c.probeY), c.up) << c.what;
    // Let go off the part: no command, no menu.
    EXPECT_EQ(Find(h, WM_SYSCOMMAND), nullptr) << c.what;
    EXPECT_EQ(g_menuFor, 0) << c.what;
    EXPECT_FALSE(IsIconic(h) || IsZoomed(h)) << c.what;
    EXPECT_EQ(GetCapture(), 0) << c.what;
  }
  Override() = nullptr;
  win16::user::ReplaceSystemMenuForTest(nullptr);
}

std::vector<std::pair<UINT, WPARAM>> g_bars; // WM_VSCROLL and WM_HSCROLL
LRESULT LogBars(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_VSCROLL || msg == WM_HSCROLL)
    g_bars.push_back({msg, wParam});
  return -12345;
}

// A window with a scroll bar that can move scrolls by the wheel, three
// lines a notch; one without passes the wheel to its parent.
TEST_F(Input, WheelScrollsAWindowWithAScrollBar) {
  using Calls        = std::vector<std::pair<UINT, WPARAM>>;
  const Calls down3  = {{WM_VSCROLL, SB_LINEDOWN},
                        {WM_VSCROLL, SB_LINEDOWN},
                        {WM_VSCROLL, SB_LINEDOWN},
                        {WM_VSCROLL, SB_ENDSCROLL}};
  const Calls up3    = {{WM_VSCROLL, SB_LINEUP},
                        {WM_VSCROLL, SB_LINEUP},
                        {WM_VSCROLL, SB_LINEUP},
                        {WM_VSCROLL, SB_ENDSCROLL}};
  const Calls right3 = {{WM_HSCROLL, SB_LINEDOWN},
                        {WM_HSCROLL, SB_LINEDOWN},
                        {WM_HSCROLL, SB_LINEDOWN},
                        {WM_HSCROLL, SB_ENDSCROLL}};
  struct {
    const char *what;
    DWORD bars;
    int rangeMax; // 0: a bar that cannot move
    int delta;
    Calls calls;
    bool passedUp;
  } cases[] = {
      {"vertical, towards the user", WS_VSCROLL, 100, -WHEEL_DELTA, down3,
       false},
      {"vertical, away", WS_VSCROLL, 100, WHEEL_DELTA, up3, false},
      {"only a horizontal bar", WS_HSCROLL, 100, -WHEEL_DELTA, right3, false},
      {"a bar that cannot move", WS_VSCROLL, 0, -WHEEL_DELTA, {}, true},
      {"no bar", 0, 100, -WHEEL_DELTA, {}, true},
  };
  for (const auto &c : cases) {
    HWND top   = Top();
    Override() = LogBars;
    HWND child =
        CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER | c.bars,
                     0, 0, 100, 100, top, HMENU(1), 1, 0);
    if (c.bars)
      SetScrollRange(child, c.bars == WS_VSCROLL ? SB_VERT : SB_HORZ, 0,
                     c.rangeMax, FALSE);
    SetFocus(child);
    TestPumpMessages();
    g_bars.clear();
    Log().clear();
    TestMouseWheel(60, 60, c.delta);
    TestPumpMessages();
    EXPECT_EQ(g_bars, c.calls) << c.what;
    EXPECT_EQ(Received(top, WM_MOUSEWHEEL), c.passedUp) << c.what;
    Override() = nullptr;
    DestroyWindow(top);
  }
}

// Quick presses on a scroll bar count one each: a second press within the
// double-click time is a press, not a double click that nobody takes.
TEST_F(Input, QuickSecondPressesOnAScrollBarEachScroll) {
  const int barX = 1 + 81 + 8;
  struct {
    const char *what;
    int y;
    UINT code;
  } cases[] = {
      {"down arrow", 1 + 190, SB_LINEDOWN},
      {"up arrow", 1 + 5, SB_LINEUP},
      {"page area below the thumb", 150, SB_PAGEDOWN},
  };
  for (const auto &c : cases) {
    Override() = LogScroll;
    HWND h     = CreateWindow("TestWnd", "",
                              WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 0,
                              100, 200, 0, 0, 1, 0);
    SetScrollRange(h, SB_VERT, 0, 100, TRUE);
    SetScrollPos(h, SB_VERT, 50, TRUE);
    TestPumpMessages();
    g_scrolls.clear();
    for (int i = 0; i < 3; ++i)
      TestClick(barX, c.y);
    TestPumpMessages();
    int n = 0;
    for (const auto &s : g_scrolls)
      n += s.first == c.code;
    EXPECT_EQ(n, 3) << c.what;
    Override() = nullptr;
    DestroyWindow(h);
  }
}

// A caption button's second quick press is a press of its own: released
// over the button, it acts even though the first one was let go elsewhere.
TEST_F(Input, QuickSecondPressOnACaptionButtonActs) {
  HWND h = Top(100, 100, 200, 120,
               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                   WS_MAXIMIZEBOX | WS_VISIBLE);
  TestPumpMessages();
  Log().clear();
  TestMouseDown(0, 270, 109);
  TestMouseUp(0, 200, 109); // let go on the title: nothing
  TestMouseDown(0, 270, 109);
  TestMouseUp(0, 270, 109);
  TestPumpMessages();
  const Logged *sc = Find(h, WM_SYSCOMMAND);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->wParam, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
}

// Tracking ends when the window goes: no SB_ENDSCROLL to a dead window.
LRESULT CloseOnLineDown(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL && wParam == SB_LINEDOWN)
    PostMessage(hwnd, WM_CLOSE, 0, 0);
  return LogScroll(hwnd, msg, wParam, lParam);
}

// A WM_QUIT that comes while the bar is held ends the tracking and stays
// for the program's own loop.
LRESULT QuitOnLineDown(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL && wParam == SB_LINEDOWN)
    PostQuitMessage(7);
  return LogScroll(hwnd, msg, wParam, lParam);
}

TEST_F(Input, ScrollBarTrackingEndsWithItsWindowOrAQuit) {
  struct {
    const char *what;
    WNDPROCPTR proc;
    bool windowLives;
    std::vector<std::pair<UINT, WPARAM>> scrolls;
  } cases[] = {
      {"window closed", CloseOnLineDown, false, {{SB_LINEDOWN, 0}}},
      {"quit", QuitOnLineDown, true, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
  };
  for (const auto &c : cases) {
    g_scrolls.clear();
    Override() = c.proc;
    HWND h     = CreateWindow("TestWnd", "",
                              WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 0,
                              100, 200, 0, 0, 1, 0);
    SetScrollRange(h, SB_VERT, 0, 100, TRUE);
    TestPumpMessages();
    // The press and the release are both queued: what the tracking does
    // between them decides what the window hears.
    TestClick(1 + 81 + 8, 1 + 190);
    TestPumpMessages();
    EXPECT_EQ(g_scrolls, c.scrolls) << c.what;
    EXPECT_EQ(IsWindow(h) != 0, c.windowLives) << c.what;
    EXPECT_EQ(GetCapture(), 0) << c.what;
    MSG m;
    bool quit = PeekMessage(&m, 0, 0, 0, PM_REMOVE) && m.message == WM_QUIT;
    EXPECT_EQ(quit, c.proc == QuitOnLineDown) << c.what;
    if (quit) {
      EXPECT_EQ(m.wParam, 7u) << c.what;
    }
    TestPumpMessages();
    Override() = nullptr;
    if (IsWindow(h))
      DestroyWindow(h);
  }
}

int g_procTicks = 0;
void CountTick(HWND, UINT, UINT, DWORD) {
  ++g_procTicks;
}

struct LoopState {
  HWND hwnd;
  int idle;
};

void EndAfterTicks(void *p) {
  auto *s = static_cast<LoopState *>(p);
  ++s->idle;
  if (g_procTicks >= 3)
    PostMessage(s->hwnd, WM_CLOSE, 0, 0);
}

LRESULT QuitOnDestroy(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_DESTROY)
    PostQuitMessage(42);
  return -12345;
}

TEST_F(Input, TimersAndTheLoopWithItsIdleHook) {
  Override() = QuitOnDestroy;
  HWND h     = Top();
  EXPECT_NE(SetTimer(h, 5, 1, CountTick), 0u);
  EXPECT_NE(SetTimer(h, 6, 1, nullptr), 0u);
  LoopState st{h, 0};
  TestSetIdleHook(EndAfterTicks, &st);
  MSG m;
  int timers6 = 0;
  while (GetMessage(&m, 0, 0, 0)) {
    if (m.message == WM_TIMER && m.wParam == 6)
      ++timers6;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  TestSetIdleHook(nullptr, nullptr);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 42);
  EXPECT_GE(g_procTicks, 3);
  EXPECT_GE(timers6, 1);
  EXPECT_GT(st.idle, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(KillTimer(h, 5)); // went with the window
}

TEST_F(Input, PostedMessagesComeFirstAndPeekCanLeaveThem) {
  HWND h = Top();
  TestPumpMessages();
  PostMessage(h, WM_USER + 1, 1, 2);
  PostMessage(h, WM_USER + 2, 3, 4);
  InvalidateRect(h, nullptr, FALSE);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0)); // no such window
}

} // namespace
