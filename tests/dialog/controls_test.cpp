// controls_test.cpp - control and dialog behaviour with the mouse and the
// keyboard: a push button tracking the pointer, radio buttons chosen by
// the arrows, dialog boxes kept on the screen, and the class cursors.
#include "dialog_fixture.h"

#include <string>
#include <vector>

namespace {

// The pixels of a control as its dialog shows them.
std::vector<DWORD> Picture(HWND dlg, HWND control) {
  RECT rc = RectInParent(control);
  std::vector<DWORD> p;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      p.push_back(TestGetClientPixel(dlg, x, y));
  return p;
}

TEST_F(DialogTest, PressedButtonPopsOutWhileThePointerIsOff) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108);
  RECT rc;
  GetWindowRect(select, &rc);
  POINT in = CenterOf(select);
  // The two looks of the focused button, drawn through its state.
  SetFocus(select);
  Pump(hwnd);
  std::vector<DWORD> out = Picture(hwnd, select);
  SendMessage(select, BM_SETSTATE, 1, 0);
  Pump(hwnd);
  std::vector<DWORD> pushed = Picture(hwnd, select);
  SendMessage(select, BM_SETSTATE, 0, 0);
  Pump(hwnd);
  ASSERT_NE(out, pushed);
  auto looksPushed = [&] {
    std::vector<DWORD> now = Picture(hwnd, select);
    EXPECT_TRUE(now == out || now == pushed) << "neither look";
    return now == pushed;
  };
  struct Step {
    const char *what;
    int x, y;
    bool pushed;
  } const steps[] = {
      {"off to the right", rc.right + 30, in.y, false},
      {"back inside", in.x + 3, in.y + 1, true},
      {"just below", in.x, rc.bottom, false},
      {"on the last row", in.x, rc.bottom - 1, true},
      {"far away", 5, 5, false},
  };
  ASSERT_FALSE(looksPushed());
  TestMouseDown(0, in.x, in.y);
  Pump(hwnd);
  EXPECT_TRUE(looksPushed());
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    TestMouseMove(s.x, s.y);
    Pump(hwnd);
    EXPECT_EQ(looksPushed(), s.pushed);
    EXPECT_EQ((SendMessage(select, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0,
              s.pushed);
  }
  // Released off the button: no command, and the button stands out.
  TestMouseUp(0, 5, 5);
  Pump(hwnd);
  EXPECT_EQ(LastLogged(WM_COMMAND), nullptr);
  EXPECT_FALSE(looksPushed());
  // Dragged off and back, then released on it: one click.
  TestMouseDown(0, in.x, in.y);
  TestMouseMove(rc.right + 30, in.y);
  TestMouseMove(in.x, in.y);
  TestMouseUp(0, in.x, in.y);
  Pump(hwnd);
  EXPECT_EQ(CountLogged(WM_COMMAND), 1);
  EXPECT_FALSE(looksPushed());
}

// After a click into the output-size group the arrows choose: the radio
// button that the focus moves to tells its parent, which checks it.
TEST_F(DialogTest, ArrowsChooseTheRadioButton) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  POINT pt = CenterOf(GetDlgItem(hwnd, 104));
  TestClick(pt.x, pt.y);
  Pump(hwnd);
  ASSERT_EQ(GetFocus(), GetDlgItem(hwnd, 104));
  ASSERT_EQ(IsDlgButtonChecked(hwnd, 104), 1u);
  struct Case {
    int vk;
    int chosen;
  } const cases[] = {
      {VK_DOWN, 105}, {VK_DOWN, 106}, {VK_RIGHT, 107}, {VK_DOWN, 103},
      {VK_UP, 107},   {VK_LEFT, 106}, {VK_UP, 105},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chosen);
    g_mainLog.clear();
    TestKeyPress(c.vk);
    Pump(hwnd);
    HWND chosen = GetDlgItem(hwnd, c.chosen);
    EXPECT_EQ(GetFocus(), chosen);
    ASSERT_EQ(CountLogged(WM_COMMAND), 1);
    EXPECT_EQ(LastLogged(WM_COMMAND)->wParam, WPARAM(c.chosen));
    EXPECT_EQ(LastLogged(WM_COMMAND)->lParam, MAKELPARAM(chosen, BN_CLICKED));
    for (int id = 103; id <= 107; ++id)
      EXPECT_EQ(IsDlgButtonChecked(hwnd, id), id == c.chosen ? 1u : 0u) << id;
  }
  // The radio buttons carry no tab stop: Tab leaves the group for the
  // push button, and coming back to a checked button tells nothing.
  TestKeyPress(VK_TAB);
  Pump(hwnd);
  EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 108));
  g_mainLog.clear();
  SetFocus(GetDlgItem(hwnd, 105));
  Pump(hwnd);
  EXPECT_EQ(CountLogged(WM_COMMAND), 0);
}

// A press of the mouse chooses only when it is released on the button.
TEST_F(DialogTest, MousePressOnARadioButtonChoosesOnRelease) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND r1024 = GetDlgItem(hwnd, 105);
  POINT pt   = CenterOf(r1024);
  TestMouseDown(0, pt.x, pt.y);
  Pump(hwnd);
  EXPECT_EQ(GetFocus(), r1024);
  EXPECT_EQ(CountLogged(WM_COMMAND), 0);
  TestMouseMove(5, 5);
  TestMouseUp(0, 5, 5);
  Pump(hwnd);
  EXPECT_EQ(CountLogged(WM_COMMAND), 0);
  EXPECT_EQ(IsDlgButtonChecked(hwnd, 105), 0u);
}

// Where the About-like box opens (its template place is 96, 64 dialog
// units from the owner's client area) with the owner at various places.
TEST_F(DialogTest, DialogBoxStaysOnTheScreen) {
  int bx, by;
  ExpectedBaseUnits("MS Sans Serif", 8, &bx, &by);
  struct Case {
    const char *what;
    int screenW, screenH;
    int ownerX, ownerY;
    bool right, bottom; // expected against the screen's right, bottom edge
  } const cases[] = {
      {"fits where the template puts it", 640, 480, 10, 10, false, false},
      {"owner low and right", 640, 480, 420, 300, true, true},
      {"owner right only", 640, 480, 500, 0, true, false},
      {"owner low only", 640, 480, 0, 400, false, true},
      {"owner off the top left", 640, 480, -300, -200, false, false},
      {"screen smaller than the box", 200, 150, 30, 20, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TestSetScreenSize(c.screenW, c.screenH);
    HWND hwnd = CreateMain();
    ASSERT_NE(hwnd, 0);
    SetWindowPos(hwnd, 0, c.ownerX, c.ownerY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT about{};
    RunSteps(hwnd, {
                       [&] { DialogBox(1, "TestAbout", hwnd, TestAboutProc); },
                       [&] {
                         ASSERT_NE(g_aboutWindow, 0);
                         GetWindowRect(g_aboutWindow, &about);
                         TestKeyPress(VK_ESCAPE);
                       },
                   });
    int w = about.right - about.left, h = about.bottom - about.top;
    int x = origin.x + 96 * bx / 4, y = origin.y + 64 * by / 8;
    if (c.right)
      x = c.screenW - w;
    if (c.bottom)
      y = c.screenH - h;
    // The top-left corner wins over the right and bottom edges.
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    EXPECT_EQ(about.left, x);
    EXPECT_EQ(about.top, y);
    if (c.screenW >= w && c.screenH >= h) {
      EXPECT_LE(about.right, c.screenW);
      EXPECT_LE(about.bottom, c.screenH);
    }
    DestroyWindow(hwnd);
    main_ = 0;
  }
  TestSetScreenSize(640, 480);
}

// The cursor follows the window under the pointer: the class cursor in a
// client area (EDIT's is the I-beam), the arrow on frames and captions.
TEST_F(DialogTest, ClassCursorsFollowThePointer) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND edit = CreateWindow("EDIT", "text", WS_CHILD | WS_VISIBLE | WS_BORDER,
                           10, 40, 100, 20, hwnd, (HMENU)300, 1, nullptr);
  ASSERT_NE(edit, 0);
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, "EDIT", &wc));
  EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_IBEAM));
  ASSERT_TRUE(GetClassInfo(0, "BUTTON", &wc));
  EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
  RECT wr;
  GetWindowRect(hwnd, &wr);
  struct Case {
    const char *what;
    POINT pt;
    const char *cursor;
  } const cases[] = {
      {"edit control", CenterOf(edit), "ibeam"},
      {"push button", CenterOf(GetDlgItem(hwnd, 108)), "arrow"},
      {"edit again", CenterOf(edit), "ibeam"},
      {"caption", {int16_t(wr.left + 60), int16_t(wr.top + 10)}, "arrow"},
      {"radio button", CenterOf(GetDlgItem(hwnd, 106)), "arrow"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TestMouseMove(c.pt.x, c.pt.y);
    Pump(hwnd);
    EXPECT_STREQ(TestGetScreenCursor(), c.cursor);
  }
  // SetCursor shows its cursor at once and hands back the one before.
  HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
  EXPECT_EQ(before, LoadCursor(0, IDC_ARROW));
  EXPECT_STREQ(TestGetScreenCursor(), "wait");
  SetCursor(before);
  EXPECT_STREQ(TestGetScreenCursor(), "arrow");
  SetCursor(0);
  EXPECT_STREQ(TestGetScreenCursor(), "");
  SetCursor(before);
}

} // namespace
