// menu_test.cpp - menus and the system menu: contents after the program's
// edits, the menu calls, and choosing items with the keyboard and mouse.
#include "dialog_fixture.h"
#include "dialog/dialog.h"
#include "menu/menu.h"

#include <string>

namespace {

std::string MenuText(HMENU menu, int pos) {
  char buf[64];
  GetMenuString(menu, (UINT)pos, buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

// Edits the system menu as the program does at WM_CREATE.
HMENU EditSystemMenu(HWND hwnd) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 112, "&About Dialog Test...");
  return menu;
}

// A screen point on which the window's system-menu box answers.
bool FindSystemBox(HWND hwnd, POINT *pt) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  for (int y = rc.top; y < rc.top + 30; ++y)
    for (int x = rc.left; x < rc.left + 40; ++x)
      if (SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) {
        pt->x = (int16_t)(x + 2);
        pt->y = (int16_t)(y + 2);
        return true;
      }
  return false;
}

// The open menu popup, found where it opens: under the system-menu box.
HWND OpenPopup(HWND hwnd) {
  POINT pt{0, 0};
  ClientToScreen(hwnd, &pt);
  pt.x += 4;
  pt.y += 4;
  HWND h        = WindowFromPoint(pt);
  char name[32] = "";
  if (h)
    GetClassName(h, name, sizeof name);
  return std::string(name) == WIN16_MENU_CLASS ? h : 0;
}

TEST_F(DialogTest, SystemMenuHoldsWhatTheStylesAllow) {
  HWND hwnd = CreateMain(false);
  ASSERT_NE(hwnd, 0);
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, 0);
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), menu); // the same copy again
  struct Item {
    UINT id;
    const char *text;
  } const expected[] = {
      {SC_RESTORE, "&Restore"},     {SC_MOVE, "&Move"},
      {SC_MINIMIZE, "Mi&nimize"},   {0, ""},
      {SC_CLOSE, "&Close\tAlt+F4"},
  };
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GetMenuItemID(menu, i), expected[i].id) << i;
    EXPECT_EQ(MenuText(menu, i), expected[i].text) << i;
  }
  EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_SEPARATOR);
  // Normal window: Restore is grey, Minimize is not.
  EXPECT_TRUE(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED);

  EXPECT_FALSE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND));
  EditSystemMenu(hwnd);
  ASSERT_EQ(GetMenuItemCount(menu), 7);
  EXPECT_TRUE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(menu, 6), 112u);
  EXPECT_EQ(MenuText(menu, 6), "&About Dialog Test...");

  // Reverting drops the copy; the next one is fresh.
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), 0);
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(hwnd, FALSE)), 5);

  // A sizable window with both boxes has Size and Maximize too.
  HWND big = CreateWindow(TEST_MAIN_CLASS, "big", WS_OVERLAPPEDWINDOW, 10, 10,
                          200, 150, 0, 0, 1, nullptr);
  ASSERT_NE(big, 0);
  HMENU bigMenu = GetSystemMenu(big, FALSE);
  EXPECT_EQ(GetMenuItemCount(bigMenu), 7);
  EXPECT_NE(GetMenuState(bigMenu, SC_SIZE, MF_BYCOMMAND), 0xFFFFu);
  EXPECT_NE(GetMenuState(bigMenu, SC_MAXIMIZE, MF_BYCOMMAND), 0xFFFFu);
  DestroyWindow(big);
}

TEST_F(DialogTest, MenuCalls) {
  HMENU menu = CreatePopupMenu();
  HMENU sub  = CreatePopupMenu();
  ASSERT_NE(menu, 0);
  ASSERT_NE(sub, 0);
  EXPECT_TRUE(AppendMenu(menu, MF_STRING, 10, "&Ten"));
  EXPECT_TRUE(AppendMenu(menu, MF_STRING | MF_GRAYED, 30, "Thirty"));
  EXPECT_TRUE(InsertMenu(menu, 30, MF_BYCOMMAND | MF_STRING, 20, "Twenty"));
  EXPECT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, 5, "Five"));
  EXPECT_TRUE(AppendMenu(sub, MF_STRING, 41, "In sub"));
  EXPECT_TRUE(AppendMenu(menu, MF_POPUP, sub, "Sub"));
  EXPECT_FALSE(InsertMenu(menu, 99, MF_BYCOMMAND, 1, "x"));

  ASSERT_EQ(GetMenuItemCount(menu), 5);
  const UINT ids[] = {5, 10, 20, 30, 0xFFFF};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(GetMenuItemID(menu, i), ids[i]) << i;
  EXPECT_EQ(GetMenuItemID(menu, 9), 0xFFFFu);
  // The popup's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), (1u << 8) | MF_POPUP);
  // Commands are found inside submenus too.
  EXPECT_EQ(GetMenuState(menu, 41, MF_BYCOMMAND), 0u);

  EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(menu, 77, MF_BYCOMMAND), -1);
  EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_CHECKED), 0u);
  EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND), (DWORD)MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND), (DWORD)-1);

  char buf[8];
  EXPECT_EQ(GetMenuString(menu, 20, buf, 4, MF_BYCOMMAND), 3);
  EXPECT_STREQ(buf, "Twe");
  EXPECT_EQ(GetMenuString(menu, 77, buf, sizeof buf, MF_BYCOMMAND), 0);
  EXPECT_STREQ(buf, "");

  // RemoveMenu keeps the submenu alive; DeleteMenu destroys it.
  EXPECT_TRUE(RemoveMenu(menu, 4, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(sub), 1);
  EXPECT_TRUE(AppendMenu(menu, MF_POPUP, sub, "Sub"));
  EXPECT_TRUE(DeleteMenu(menu, 4, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(sub), -1);
  EXPECT_TRUE(DeleteMenu(menu, 5, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(menu), 3);

  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenu(menu, MF_STRING, 1, "x"));
  EXPECT_EQ(GetMenuItemCount(0), -1);
}

// TrackPopupMenu: the TPM_ flags place the popup against x and say whether
// the right button chooses; other bits mean nothing (the popup opens
// below y with nothing selected, so Enter chooses nothing).
TEST_F(DialogTest, TrackPopupMenuFlagsPlaceAndChoose) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(menu, 0);
  AppendMenu(menu, MF_STRING, 201, "&One");
  AppendMenu(menu, MF_STRING, 202, "&Two");
  AppendMenu(menu, MF_STRING, 203, "T&hree");
  const int x = 300, y = 200;
  enum Act { kLeftClick, kRightClick, kEnter };
  struct {
    const char *name;
    UINT flags;
    int probeX;  // a point inside the popup: x + probeX, y + 4
    Act act;     // on the middle item (Enter: on the selection)
    UINT chosen; // 0: none
  } const cases[] = {
      {"left aligned", TPM_LEFTALIGN, 4, kLeftClick, 202},
      {"centred", TPM_CENTERALIGN, 0, kLeftClick, 202},
      {"right aligned", TPM_RIGHTALIGN, -4, kLeftClick, 202},
      {"right button", TPM_RIGHTBUTTON, 4, kRightClick, 202},
      {"right button not asked for", 0, 4, kRightClick, 0},
      {"other bits", 0xF000, 4, kEnter, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_mainLog.clear();
    BOOL tracked   = FALSE;
    RECT rc        = {0, 0, 0, 0};
    bool stillOpen = false;
    // The popup where this case's one opens; 0 when none is there.
    auto popupAt = [&]() -> HWND {
      HWND h = WindowFromPoint({(int16_t)(x + c.probeX), (int16_t)(y + 4)});
      char name[32] = "";
      if (h)
        GetClassName(h, name, sizeof name);
      return std::string(name) == WIN16_MENU_CLASS ? h : 0;
    };
    RunSteps(hwnd, {
                       [&] {
                         tracked = TrackPopupMenu(menu, c.flags, x, y, 0, hwnd,
                                                  nullptr);
                       },
                       [&] {
                         HWND popup = popupAt();
                         ASSERT_NE(popup, 0);
                         GetWindowRect(popup, &rc);
                         int midX = (rc.left + rc.right) / 2;
                         int midY = (rc.top + rc.bottom) / 2;
                         if (c.act == kEnter) {
                           TestKeyPress(VK_RETURN);
                         } else {
                           int button = c.act == kRightClick ? 1 : 0;
                           TestMouseDown(button, midX, midY);
                           TestMouseUp(button, midX, midY);
                         }
                       },
                       [&] {
                         stillOpen = popupAt() != 0;
                         if (stillOpen)
                           TestKeyPress(VK_ESCAPE);
                       },
                   });
    EXPECT_TRUE(tracked);
    int width = rc.right - rc.left;
    EXPECT_GT(width, 0);
    int left = c.flags & TPM_CENTERALIGN  ? x - width / 2
               : c.flags & TPM_RIGHTALIGN ? x - width
                                          : x;
    EXPECT_EQ(rc.left, left);
    EXPECT_EQ(rc.top, y);
    EXPECT_EQ(stillOpen, c.chosen == 0);
    const LoggedMessage *command = LastLogged(WM_COMMAND);
    if (c.chosen) {
      ASSERT_NE(command, nullptr);
      EXPECT_EQ(command->wParam, c.chosen);
    } else {
      EXPECT_EQ(command, nullptr);
    }
  }
  DestroyMenu(menu);
}

TEST_F(DialogTest, SystemMenuByKeyboard) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  EditSystemMenu(hwnd);
  DWORD firstItemPixel = 0;
  RunSteps(hwnd, {
                     [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
                     [&] {
                       HWND popup = OpenPopup(hwnd);
                       ASSERT_NE(popup, 0);
                       // Opened by keyboard: the first item is selected.
                       firstItemPixel = TestGetClientPixel(popup, 3, 3);
                       TestKeyPress(VK_UP); // wraps to the last item
                     },
                     [] { TestKeyPress(VK_RETURN); },
                 });
  EXPECT_EQ(TestPixelToColorRef(firstItemPixel), RGB(0, 0, 128));
  EXPECT_EQ(OpenPopup(hwnd), 0);
  ASSERT_NE(LastLogged(WM_SYSCOMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_SYSCOMMAND)->wParam, 112);
}

TEST_F(DialogTest, SystemMenuByMouse) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  EditSystemMenu(hwnd);
  POINT box;
  ASSERT_TRUE(FindSystemBox(hwnd, &box));
  RunSteps(hwnd, {
                     [&] { TestClick(box.x, box.y); },
                     [&] {
                       HWND popup = OpenPopup(hwnd);
                       ASSERT_NE(popup, 0);
                       RECT rc;
                       GetWindowRect(popup, &rc);
                       // The last item is the appended one.
                       TestClick(rc.left + 20, rc.bottom - 5);
                     },
                 });
  EXPECT_EQ(OpenPopup(hwnd), 0);
  ASSERT_NE(LastLogged(WM_SYSCOMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_SYSCOMMAND)->wParam, 112);
}

TEST_F(DialogTest, SystemMenuClosesWithoutChoice) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  struct Way {
    const char *name;
    std::function<void()> act;
  } const ways[] = {
      {"Esc", [] { TestKeyPress(VK_ESCAPE); }},
      {"click outside", [] { TestClick(600, 450); }},
      {"grey item", [] { TestKeyPress(VK_RETURN); }}, // Restore is grey
  };
  for (const Way &w : ways) {
    SCOPED_TRACE(w.name);
    g_mainLog.clear();
    bool stillOpen                           = false;
    std::vector<std::function<void()>> steps = {
        [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); }, w.act};
    if (std::string(w.name) == "grey item")
      steps.push_back([&] {
        stillOpen = OpenPopup(hwnd) != 0;
        TestKeyPress(VK_ESCAPE);
      });
    RunSteps(hwnd, steps);
    EXPECT_EQ(OpenPopup(hwnd), 0);
    int chosen = 0;
    for (const LoggedMessage &m : g_mainLog)
      chosen += m.msg == WM_SYSCOMMAND && m.wParam != SC_KEYMENU;
    EXPECT_EQ(chosen, 0);
    if (std::string(w.name) == "grey item") {
      EXPECT_TRUE(stillOpen);
    }
  }
}

// The system-menu box shows inverted while its menu is open, opened from
// the box or the keyboard, and normal again once the menu has closed.
TEST_F(DialogTest, SystemBoxIsInvertedWhileItsMenuIsOpen) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  POINT box;
  ASSERT_TRUE(FindSystemBox(hwnd, &box));
  // Just inside the box's top left corner, clear of its bar: the box's
  // own background.
  int bgX = box.x, bgY = box.y - 1;
  ASSERT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(bgX, bgY)),
            HTSYSMENU);
  Pump(hwnd);
  const DWORD normal = TestGetScreenPixel(bgX, bgY);
  ASSERT_EQ(TestPixelToColorRef(normal), GetSysColor(COLOR_BTNFACE));

  struct Way {
    const char *name;
    std::function<void()> open;
  } const ways[] = {
      {"Alt+Space", [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); }},
      {"click", [&] { TestClick(box.x, box.y); }},
  };
  for (const Way &w : ways) {
    SCOPED_TRACE(w.name);
    DWORD open = normal, selected = normal, closed = ~normal;
    bool wasOpen = false;
    RunSteps(hwnd, {w.open,
                    [&] {
                      wasOpen = OpenPopup(hwnd) != 0;
                      open    = TestGetScreenPixel(bgX, bgY);
                      TestKeyPress(VK_ESCAPE);
                    },
                    [&] {
                      // The first Esc leaves the box selected.
                      selected = TestGetScreenPixel(bgX, bgY);
                      TestKeyPress(VK_ESCAPE);
                    },
                    [&] { closed = TestGetScreenPixel(bgX, bgY); }});
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(open, normal ^ 0xFFFFFFu) << "not inverted while open";
    EXPECT_EQ(selected, normal ^ 0xFFFFFFu) << "not selected after one Esc";
    EXPECT_EQ(closed, normal) << "still inverted after the second Esc";
    EXPECT_EQ(OpenPopup(hwnd), 0);
  }
}

// Esc in the open system menu closes the popup and leaves the box
// selected: Enter, Down or Up open the menu again, Left and Right stay,
// and Esc, Alt or a click leave.
TEST_F(DialogTest, EscInTheSystemMenuLeavesTheBoxSelected) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  POINT box;
  ASSERT_TRUE(FindSystemBox(hwnd, &box));
  int bgX = box.x, bgY = box.y - 1;
  Pump(hwnd);
  const DWORD normal = TestGetScreenPixel(bgX, bgY);
  struct {
    const char *name;
    int reopen; // the key that opens the menu again
    std::function<void()> leave;
  } const cases[] = {
      {"Enter, then Esc", VK_RETURN, [] { TestKeyPress(VK_ESCAPE); }},
      {"Down, then Alt", VK_DOWN, [] { TestKeyPress(VK_MENU); }},
      {"Up, then a click", VK_UP, [] { TestClick(600, 450); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    bool closedByEsc = false, reopened = false, stayed = false, left = false;
    DWORD selected = normal, after = ~normal;
    g_mainLog.clear();
    RunSteps(hwnd, {
                       [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
                       [] { TestKeyPress(VK_ESCAPE); },
                       [&] {
                         closedByEsc = OpenPopup(hwnd) == 0;
                         selected    = TestGetScreenPixel(bgX, bgY);
                         TestKeyPress(VK_LEFT);
                         TestKeyPress(VK_RIGHT);
                       },
                       [&] {
                         stayed = OpenPopup(hwnd) == 0 &&
                                  TestGetScreenPixel(bgX, bgY) == selected;
                         TestKeyPress(c.reopen);
                       },
                       [&] {
                         reopened = OpenPopup(hwnd) != 0;
                         TestKeyPress(VK_ESCAPE);
                       },
                       [&] { c.leave(); },
                       [&] {
                         after = TestGetScreenPixel(bgX, bgY);
                         // Out of menu mode Down opens nothing.
                         TestKeyPress(VK_DOWN);
                       },
                       [&] { left = OpenPopup(hwnd) == 0; },
                   });
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(selected, normal ^ 0xFFFFFFu) << "the box is not selected";
    EXPECT_TRUE(stayed) << "Left or Right left the box";
    EXPECT_TRUE(reopened);
    EXPECT_EQ(after, normal) << "still selected after leaving";
    EXPECT_TRUE(left) << "Down opened the menu after leaving";
    EXPECT_EQ(OpenPopup(hwnd), 0);
    int chosen = 0;
    for (const LoggedMessage &m : g_mainLog)
      chosen += m.msg == WM_SYSCOMMAND && m.wParam != SC_KEYMENU;
    EXPECT_EQ(chosen, 0);
  }
}

// Alt or F10 pressed and let go alone selects the system-menu box with
// its menu closed (menu-bar mode): Enter, Down or the space bar open the
// menu, and Esc, Alt or F10 leave; only then Enter presses the focused
// button. Alt with
// another key or a click between selects nothing.
TEST_F(DialogTest, MenuKeyAloneSelectsTheSystemBox) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  POINT box;
  ASSERT_TRUE(FindSystemBox(hwnd, &box));
  int bgX = box.x, bgY = box.y - 1;
  Pump(hwnd);
  const DWORD normal = TestGetScreenPixel(bgX, bgY);
  struct {
    const char *name;
    int menuKey;
    int open;  // the key that opens the menu from the box (0: none tried)
    int leave; // the key that leaves menu-bar mode
  } const cases[] = {
      {"Alt, Enter", VK_MENU, VK_RETURN, VK_ESCAPE},
      {"F10, Down", VK_F10, VK_DOWN, VK_F10},
      {"Alt, Space", VK_MENU, VK_SPACE, VK_MENU},
      {"F10, then Esc", VK_F10, 0, VK_ESCAPE},
      {"Alt, then Alt", VK_MENU, 0, VK_MENU},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_mainLog.clear();
    bool closed = false, opened = c.open == 0, left = false;
    DWORD selected = normal, after = ~normal;
    RunSteps(hwnd, {
                       [&] { TestKeyPress(c.menuKey); },
                       [&] {
                         closed   = OpenPopup(hwnd) == 0;
                         selected = TestGetScreenPixel(bgX, bgY);
                         if (c.open)
                           TestKeyPress(c.open);
                       },
                       [&] {
                         if (c.open) {
                           opened = OpenPopup(hwnd) != 0;
                           TestKeyPress(VK_ESCAPE); // back to the box
                         }
                       },
                       [&] { TestKeyPress(c.leave); },
                       [&] {
                         after = TestGetScreenPixel(bgX, bgY);
                         TestKeyPress(VK_RETURN); // the focused button now
                       },
                       [&] { left = OpenPopup(hwnd) == 0; },
                   });
    EXPECT_TRUE(closed) << "the menu opened at once";
    EXPECT_EQ(selected, normal ^ 0xFFFFFFu) << "the box is not selected";
    EXPECT_TRUE(opened);
    EXPECT_EQ(after, normal) << "still selected after leaving";
    EXPECT_TRUE(left);
    EXPECT_EQ(GetCapture(), 0);
    int commands = 0, chosen = 0;
    for (const LoggedMessage &m : g_mainLog) {
      commands += m.msg == WM_COMMAND && LOWORD(m.wParam) == 108;
      chosen += m.msg == WM_SYSCOMMAND && m.wParam != SC_KEYMENU;
    }
    EXPECT_EQ(commands, 1) << "Enter after leaving presses the button, once";
    EXPECT_EQ(chosen, 0);
  }

  // Not alone: a key or a click between, or F10 with Alt held.
  struct {
    const char *name;
    std::function<void()> keys;
  } const notAlone[] = {
      {"Alt+Shift", [] { TestKeyPressWith(VK_SHIFT, FALSE, FALSE, TRUE); }},
      {"Alt and a click",
       [&] {
         TestKeyDown(VK_MENU);
         TestClick(600, 450);
         TestKeyUp(VK_MENU);
       }},
      {"Alt+F10", [] { TestKeyPressWith(VK_F10, FALSE, FALSE, TRUE); }},
  };
  for (const auto &c : notAlone) {
    SCOPED_TRACE(c.name);
    DWORD after = ~normal;
    RunSteps(hwnd, {[&] { c.keys(); },
                    [&] { after = TestGetScreenPixel(bgX, bgY); }});
    EXPECT_EQ(after, normal);
    EXPECT_EQ(GetCapture(), 0);
  }
}

// Another program activated ends the system menu, open or in menu-bar
// mode after an Esc, with no command.
TEST_F(DialogTest, AnotherProgramActivatedEndsTheSystemMenu) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  POINT box;
  ASSERT_TRUE(FindSystemBox(hwnd, &box));
  int bgX = box.x, bgY = box.y - 1;
  Pump(hwnd);
  const DWORD normal = TestGetScreenPixel(bgX, bgY);
  struct {
    const char *name;
    int escapes; // 0: the popup is open; 1: menu-bar mode
  } const cases[] = {{"popup open", 0}, {"menu-bar mode", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_mainLog.clear();
    bool ended  = false;
    DWORD after = ~normal;
    RunSteps(hwnd, {
                       [&] {
                         TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE);
                         for (int i = 0; i < c.escapes; ++i)
                           TestKeyPress(VK_ESCAPE);
                       },
                       [] { TestOtherAppActivated(); },
                       [&] {
                         after = TestGetScreenPixel(bgX, bgY);
                         TestKeyPress(VK_DOWN); // opens nothing now
                       },
                       [&] { ended = OpenPopup(hwnd) == 0; },
                   });
    EXPECT_TRUE(ended);
    EXPECT_EQ(after, normal);
    EXPECT_EQ(GetCapture(), 0);
    int chosen = 0;
    for (const LoggedMessage &m : g_mainLog)
      chosen += m.msg == WM_SYSCOMMAND && m.wParam != SC_KEYMENU;
    EXPECT_EQ(chosen, 0);
  }
}

// A window that can be neither minimized nor maximized (a dialog box)
// has Move and Close, a separator between; one with a box has Restore.
TEST_F(DialogTest, DialogSystemMenuHoldsMoveAndClose) {
  struct {
    const char *what;
    DWORD style;
    std::vector<UINT> ids;
  } cases[] = {
      {"dialog frame",
       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
       {SC_MOVE, 0, SC_CLOSE}},
      {"minimize box",
       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       {SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}},
      {"maximize box",
       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX,
       {SC_RESTORE, SC_MOVE, SC_MAXIMIZE, 0, SC_CLOSE}},
  };
  for (const auto &c : cases) {
    HWND h = CreateWindow(TEST_MAIN_CLASS, "w", c.style, 10, 10, 200, 150, 0, 0,
                          1, nullptr);
    ASSERT_NE(h, 0) << c.what;
    HMENU menu = GetSystemMenu(h, FALSE);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
      ids.push_back(GetMenuItemID(menu, i));
    EXPECT_EQ(ids, c.ids) << c.what;
    DestroyWindow(h);
  }
}

TEST_F(DialogTest, SystemMenuMnemonicAndIconState) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HMENU menu = EditSystemMenu(hwnd);
  RunSteps(hwnd, {[] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
                  [] { TestKeyPress('N'); }});
  ASSERT_NE(LastLogged(WM_SYSCOMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_SYSCOMMAND)->wParam, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // Opened for the icon, Minimize is grey and Restore is not.
  UINT restore = 0, minimize = 0;
  // The icon opens the menu through the same call as the system-menu box.
  RunSteps(hwnd, {[&] { win16::menu::TrackSystemMenu(hwnd, 0, 470, false); },
                  [&] {
                    restore  = GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND);
                    minimize = GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND);
                    TestKeyPress(VK_ESCAPE);
                  }});
  EXPECT_FALSE(restore & MF_GRAYED);
  EXPECT_TRUE(minimize & MF_GRAYED);
}

// The open menu popup above a minimized window's icon, if any.
HWND PopupOverIcon(HWND hwnd) {
  RECT ic;
  GetWindowRect(hwnd, &ic);
  POINT pt{(int16_t)(ic.left + 4), (int16_t)(ic.top - 4)};
  HWND h        = WindowFromPoint(pt);
  char name[32] = "";
  if (h)
    GetClassName(h, name, sizeof name);
  return std::string(name) == WIN16_MENU_CLASS ? h : 0;
}

// Minimized on its own, the active window keeps the activation and gets
// the keys itself, so its system menu works from the keyboard and from
// the icon, and a program's own item is chosen either way.
TEST_F(DialogTest, MinimizedWindowKeepsActivationAndItsSystemMenu) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  EditSystemMenu(hwnd);
  ASSERT_EQ(GetActiveWindow(), hwnd);
  ShowWindow(hwnd, SW_MINIMIZE);
  Pump(hwnd);
  ASSERT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetFocus(), 0); // no control has the keyboard, the icon has
  const LoggedMessage *deact = nullptr;
  for (const LoggedMessage &m : g_mainLog)
    if (m.msg == WM_ACTIVATE && m.wParam == WA_INACTIVE)
      deact = &m;
  EXPECT_EQ(deact, nullptr) << "deactivated on minimizing";

  struct Way {
    const char *name;
    std::function<void()> open;
    std::function<void(HWND popup)> choose;
  } const ways[] = {
      {"keyboard", [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
       [](HWND) {
         TestKeyPress(VK_UP); // from the first item round to the last
         TestKeyPress(VK_RETURN);
       }},
      {"mnemonic", [] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
       [](HWND) { TestKeyPress('A'); }},
      {"mouse",
       [hwnd] {
         RECT ic;
         GetWindowRect(hwnd, &ic);
         TestClick((ic.left + ic.right) / 2, (ic.top + ic.bottom) / 2);
       },
       [](HWND popup) {
         RECT rc;
         GetWindowRect(popup, &rc);
         TestClick(rc.left + 20, rc.bottom - 5); // the appended item
       }},
  };
  for (const Way &w : ways) {
    SCOPED_TRACE(w.name);
    g_mainLog.clear();
    bool opened = false;
    RunSteps(hwnd, {w.open, [&] {
                      HWND popup = PopupOverIcon(hwnd);
                      opened     = popup != 0;
                      if (popup)
                        w.choose(popup);
                      else
                        TestKeyPress(VK_ESCAPE);
                    }});
    EXPECT_TRUE(opened);
    EXPECT_EQ(PopupOverIcon(hwnd), 0);
    ASSERT_NE(LastLogged(WM_SYSCOMMAND), nullptr);
    EXPECT_EQ(LastLogged(WM_SYSCOMMAND)->wParam, 112);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
  }

  // Restore from the keyboard: the window comes back active, with a focus.
  g_mainLog.clear();
  RunSteps(hwnd, {[] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); },
                  [] { TestKeyPress('R'); }});
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_NE(GetFocus(), 0);
}

// With another window to go to, minimizing hands the activation on.
TEST_F(DialogTest, MinimizingHandsActivationToAnotherWindow) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND other = CreateWindow(TEST_MAIN_CLASS, "Other", WS_POPUP | WS_CAPTION,
                            300, 20, 120, 80, 0, 0, 1, nullptr);
  ASSERT_NE(other, 0);
  ShowWindow(other, SW_SHOWNOACTIVATE);
  SetActiveWindow(hwnd);
  ShowWindow(hwnd, SW_MINIMIZE);
  Pump(hwnd);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(GetActiveWindow(), other);
  DestroyWindow(other);
}

} // namespace

namespace {

// Every screen pixel of a window's rectangle.
std::vector<uint32_t> ScreenPixelsOf(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  std::vector<uint32_t> px;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      px.push_back(TestGetScreenPixel(x, y));
  return px;
}

TEST_F(DialogTest, RestoredFromItsIconTheWindowLooksAsBefore) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND button = GetDlgItem(hwnd, 108);
  SetFocus(button);
  Pump(hwnd);
  std::vector<uint32_t> before = ScreenPixelsOf(button);
  std::vector<uint32_t> whole  = ScreenPixelsOf(hwnd);
  ShowWindow(hwnd, SW_MINIMIZE);
  Pump(hwnd);
  ASSERT_TRUE(IsIconic(hwnd));
  // Restored by the keyboard, as a user without a mouse does.
  TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE);
  TestKeyPress('R');
  Pump(hwnd);
  ASSERT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(GetFocus(), button);
  EXPECT_TRUE(ScreenPixelsOf(button) == before)
      << "the focused button is not drawn again";
  EXPECT_TRUE(ScreenPixelsOf(hwnd) == whole);
}

} // namespace
