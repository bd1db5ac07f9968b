// button_test.cpp - buttons with the mouse and the keyboard: a push
// button tracking the pointer, radio buttons chosen by the arrows and by
// a press released on them.
#include "dialog_fixture.h"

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

// Quick clicks on a button count one each: the class asks for double
// clicks, and a second press within the double-click time is a press.
TEST_F(DialogTest, QuickClicksOnAButtonEachClick) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  for (int id : {108, 105}) { // a push button, a radio button
    SCOPED_TRACE(id);
    POINT pt = CenterOf(GetDlgItem(hwnd, id));
    Pump(hwnd);
    g_mainLog.clear();
    for (int i = 0; i < 3; ++i)
      TestClick(pt.x, pt.y);
    Pump(hwnd);
    int clicks = 0;
    for (const LoggedMessage &m : g_mainLog)
      clicks += m.msg == WM_COMMAND && m.wParam == WPARAM(id) &&
                HIWORD(m.lParam) == BN_CLICKED;
    EXPECT_EQ(clicks, 3);
  }
}

} // namespace
