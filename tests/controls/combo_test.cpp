// combo_test.cpp - the COMBOBOX control as a drop-down list: the item
// messages, the keys open and closed, the mouse, the notifications.
#include "window_fixture.h"

#include <string>
#include <vector>

using namespace wintest;

namespace {

const int kId = 11;

class ComboTest : public HeadlessTest {
protected:
  HWND Make() {
    MakeParent();
    HWND cb = MakeControl("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, kId, 10,
                          10, 150, 120);
    for (const char *s : {"red", "green", "blue", "black"})
      SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    TestPumpMessages();
    Clear();
    return cb;
  }
  static int Sel(HWND cb) { return (int)SendMessage(cb, CB_GETCURSEL, 0, 0); }
  static bool Dropped(HWND cb) {
    return SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }
  // The open list: the window just below the box.
  static HWND OpenList(HWND cb) {
    RECT rc;
    GetWindowRect(cb, &rc);
    POINT pt{(int16_t)(rc.left + 10), (int16_t)(rc.bottom + 5)};
    return WindowFromPoint(pt);
  }
};

TEST_F(ComboTest, ItemMessagesAndTheOneLineBox) {
  HWND cb = Make();
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(WindowText(cb), "red");
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(WindowText(cb), "blue");
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 1, 0), 5);
  char buf[16];
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 1, (LPARAM)buf), 5);
  EXPECT_STREQ(buf, "green");
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 9, (LPARAM)buf), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_INSERTSTRING, 0, (LPARAM) "white"), 0);
  EXPECT_EQ(Sel(cb), 3); // "blue" moved down with its item
  // The template's height is the open list's; the box is one line.
  RECT rc;
  GetWindowRect(cb, &rc);
  EXPECT_LT(rc.bottom - rc.top, 40);
  EXPECT_GT(rc.bottom - rc.top, 10);
  SendMessage(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Sel(cb), CB_ERR);
  EXPECT_EQ(WindowText(cb), "");
  EXPECT_EQ(Count(kId, CBN_SELCHANGE), 0);
}

TEST_F(ComboTest, ArrowsChangeTheSelectionWhileClosed) {
  HWND cb = Make();
  SetFocus(cb);
  TestKeyPress(VK_DOWN);
  TestKeyPress(VK_DOWN);
  TestPumpMessages();
  EXPECT_EQ(Sel(cb), 2);
  EXPECT_FALSE(Dropped(cb));
  EXPECT_EQ(Count(kId, CBN_SELCHANGE), 2);
  TestKeyPress(VK_END);
  TestKeyPress(VK_UP);
  TestPumpMessages();
  EXPECT_EQ(Sel(cb), 2);
  TestTypeText("g");
  TestPumpMessages();
  EXPECT_EQ(WindowText(cb), "green");
}

struct OpenCase {
  const char *name;
  int vk;
  bool alt;
};

TEST_F(ComboTest, KeyboardOpensSelectsAndCloses) {
  const OpenCase openers[] = {{"F4", VK_F4, false},
                              {"Alt+Down", VK_DOWN, true}};
  // Enter and F4 keep the moved selection; Esc puts it back.
  struct CloseCase {
    const char *name;
    int vk;
    bool alt;
    int sel;     // afterwards
    WORD ending; // CBN_SELENDOK or CBN_SELENDCANCEL
  };
  const CloseCase closers[] = {{"Enter", VK_RETURN, false, 1, CBN_SELENDOK},
                               {"Esc", VK_ESCAPE, false, 0, CBN_SELENDCANCEL},
                               {"F4", VK_F4, false, 1, CBN_SELENDOK}};
  HWND cb                   = Make();
  SetFocus(cb);
  for (const OpenCase &o : openers)
    for (const CloseCase &c : closers) {
      SendMessage(cb, CB_SETCURSEL, 0, 0);
      Clear();
      TestKeyPressWith(o.vk, FALSE, FALSE, o.alt);
      TestPumpMessages();
      EXPECT_TRUE(Dropped(cb)) << o.name;
      EXPECT_EQ(Count(kId, CBN_DROPDOWN), 1) << o.name;
      TestKeyPress(VK_DOWN); // moves the selection in the open list
      TestPumpMessages();
      EXPECT_EQ(Sel(cb), 1) << o.name;
      EXPECT_EQ(Count(kId, CBN_SELCHANGE), 1) << o.name;
      TestKeyPressWith(c.vk, FALSE, FALSE, c.alt);
      TestPumpMessages();
      EXPECT_FALSE(Dropped(cb)) << o.name << " " << c.name;
      EXPECT_EQ(Count(kId, CBN_CLOSEUP), 1) << o.name << " " << c.name;
      EXPECT_EQ(Count(kId, c.ending), 1) << o.name << " " << c.name;
      EXPECT_EQ(Sel(cb), c.sel) << o.name << " " << c.name;
      // The way back is told like any change of selection.
      EXPECT_EQ(Count(kId, CBN_SELCHANGE), c.sel == 1 ? 1 : 2)
          << o.name << " " << c.name;
      EXPECT_EQ(GetFocus(), cb);
    }
}

TEST_F(ComboTest, MouseOpensAndChoosesAnItem) {
  HWND cb  = Make();
  POINT pt = CentreOf(cb);
  TestClick(pt.x, pt.y);
  TestPumpMessages();
  ASSERT_TRUE(Dropped(cb));
  EXPECT_EQ(GetFocus(), cb);
  HWND list = OpenList(cb);
  ASSERT_NE(list, 0);
  ASSERT_NE(list, parent_);
  POINT item = ItemCentre(list, 2);
  TestMouseMove(item.x, item.y);
  TestClick(item.x, item.y);
  TestPumpMessages();
  EXPECT_FALSE(Dropped(cb));
  EXPECT_EQ(Sel(cb), 2);
  EXPECT_EQ(WindowText(cb), "blue");
  EXPECT_GE(Count(kId, CBN_SELCHANGE), 1);
  EXPECT_EQ(Count(kId, CBN_CLOSEUP), 1);
  EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(ComboTest, ClickOutsideClosesTheList) {
  HWND cb = Make();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(Dropped(cb));
  RECT rc;
  GetWindowRect(parent_, &rc);
  TestClick(rc.right - 20, rc.bottom - 20);
  TestPumpMessages();
  EXPECT_FALSE(Dropped(cb));
  EXPECT_EQ(Sel(cb), 0);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(Dropped(cb));
}

// A display may give its own window's activation to the open list when
// it appears; the box takes the activation and the focus back and the
// list stays open.
TEST_F(ComboTest, ActivatingTheOpenListKeepsItOpen) {
  HWND cb = Make();
  SetFocus(cb);
  TestKeyPress(VK_F4);
  TestPumpMessages();
  HWND list = OpenList(cb);
  ASSERT_NE(list, 0);
  SetActiveWindow(list);
  TestPumpMessages();
  EXPECT_TRUE(Dropped(cb));
  EXPECT_EQ(GetActiveWindow(), parent_);
  EXPECT_EQ(GetFocus(), cb);
  EXPECT_EQ(GetCapture(), list);
  TestKeyPress(VK_DOWN);
  TestKeyPress(VK_RETURN);
  TestPumpMessages();
  EXPECT_FALSE(Dropped(cb));
  EXPECT_EQ(Sel(cb), 1);
}

// The wheel scrolls the open list, three rows a notch, and chooses
// nothing; a closed box leaves its selection alone.
TEST_F(ComboTest, WheelScrollsTheOpenList) {
  HWND cb = Make();
  for (int i = 0; i < 16; ++i)
    SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "more");
  SetFocus(cb);
  POINT pt = CentreOf(cb);
  TestMouseWheel(pt.x, pt.y, -WHEEL_DELTA);
  TestPumpMessages();
  EXPECT_EQ(Sel(cb), 0);
  TestKeyPress(VK_F4);
  TestPumpMessages();
  HWND list = OpenList(cb);
  ASSERT_NE(list, 0);
  ASSERT_TRUE(Dropped(cb));
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  TestMouseWheel(pt.x, pt.y, -WHEEL_DELTA);
  TestPumpMessages();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
  TestMouseWheel(pt.x, pt.y, -2 * WHEEL_DELTA);
  TestPumpMessages();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 9);
  TestMouseWheel(pt.x, pt.y, WHEEL_DELTA);
  TestPumpMessages();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 6);
  EXPECT_TRUE(Dropped(cb));
  EXPECT_EQ(Sel(cb), 0);
  EXPECT_EQ(Count(kId, CBN_SELCHANGE), 0);
}

// Another program activated (a click on its window, the window
// manager's focus change): the open list closes without a choice.
TEST_F(ComboTest, AnotherProgramActivatedClosesTheList) {
  HWND cb = Make();
  SetFocus(cb);
  TestKeyPress(VK_F4);
  TestKeyPress(VK_DOWN);
  TestPumpMessages();
  ASSERT_TRUE(Dropped(cb));
  ASSERT_EQ(Sel(cb), 1);
  Clear();
  TestOtherAppActivated();
  TestPumpMessages();
  EXPECT_FALSE(Dropped(cb));
  EXPECT_EQ(Sel(cb), 0);
  EXPECT_EQ(Count(kId, CBN_SELENDCANCEL), 1);
  EXPECT_EQ(Count(kId, CBN_SELENDOK), 0);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ComboTest, DestroyingTheBoxTakesItsListAlong) {
  HWND cb = Make();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = OpenList(cb);
  ASSERT_NE(list, 0);
  TESTCOUNTS before, after;
  TestGetCounts(&before);
  DestroyWindow(cb);
  TestPumpMessages();
  TestGetCounts(&after);
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(after.windows, before.windows - 2);
  EXPECT_EQ(GetCapture(), 0);
}

} // namespace
