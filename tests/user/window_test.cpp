// window_test.cpp - classes, creation and destruction, the window tree,
// window words, text, showing and placing windows.
#include "user/user.h"
#include "testwnd.h"

#include <algorithm>
#include <cstring>

using namespace testwnd;

namespace {

// Drives window calls on a test screen and compares the result with fixed expectations: messages
// logged, handles, rectangles, states and, for icon titles, pixels. Windows come from CreateWindow
// or from the helper Top, and what their procedure receives is read back through Log, MessagesOf
// and Received. Creation and activation fill that log too, so tests that judge a single later call
// clear it just before that call. A test that needs its own answer to a creation message sets
// Override before it creates the window. Activation is shared by all windows, so several tests
// keep a second window to hold it.
class Windows : public Screen {};

// Filled by KeepCreate during WM_CREATE and read once CreateWindow has returned. The copy is
// shallow: the name and the creation parameter in it are still pointers.
CREATESTRUCT g_created;
// Gives the same answer to every message. For WM_CREATE it matters that this is not -1, which
// would make the creation fail as in FailCreate.
LRESULT KeepCreate(HWND, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_CREATE)
    g_created = *reinterpret_cast<CREATESTRUCT *>(lParam);
  return -12345;
}

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
  Override() = KeepCreate;
  int param  = 7;
  HWND h = CreateWindow("TestWnd", "Hello", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                        10, 20, 100, 80, 0, 0, 1, &param);
  ASSERT_NE(h, 0);
  // The whole list is compared, so an additional or missing message fails the test as much as a
  // wrong order. The first four come with any creation; the rest are there because WS_VISIBLE
  // shows and activates the window.
  std::vector<UINT> want = {WM_NCCREATE,   WM_CREATE,     WM_SIZE,
                            WM_MOVE,       WM_SHOWWINDOW, WM_QUERYNEWPALETTE,
                            WM_NCACTIVATE, WM_ACTIVATE,   WM_SETFOCUS};
  EXPECT_EQ(MessagesOf(h), want);
  EXPECT_EQ(g_created.lpCreateParams, &param);
  EXPECT_EQ(g_created.hInstance, 1);
  EXPECT_EQ(g_created.x, 10);
  EXPECT_EQ(g_created.cy, 80);
  EXPECT_STREQ(g_created.lpszName, "Hello");
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  char text[16];
  // The count leaves out the terminating NUL: 5 for "Hello", though six bytes are written.
  EXPECT_EQ(GetWindowText(h, text, sizeof text), 5);
  EXPECT_STREQ(text, "Hello");
  EXPECT_EQ(GetWindowTextLength(h), 5);
  // Cut to the buffer, NUL-terminated.
  EXPECT_EQ(GetWindowText(h, text, 3), 2);
  // A buffer of 3 holds two characters and the NUL, so the call above reports 2.
  EXPECT_STREQ(text, "He");
}

TEST_F(Windows, HiddenWindowGetsNoShowOrActivation) {
  HWND h = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 1, 0);
  // Without WS_VISIBLE the list stops at WM_MOVE: no show, palette, activation or focus message
  // follows.
  std::vector<UINT> want = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(MessagesOf(h), want);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), 0);
}

// Refuses at WM_CREATE alone, so WM_NCCREATE has already succeeded and the half-made window has to
// be taken down again.
LRESULT FailCreate(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_CREATE ? -1 : -12345;
}

TEST_F(Windows, CreateReturningMinusOneFailsAndDestroys) {
  Override() = FailCreate;
  TESTCOUNTS before, after;
  TestGetCounts(&before);
  HWND h = CreateWindow("TestWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0,
                        0, 1, 0);
  EXPECT_EQ(h, 0);
  ASSERT_FALSE(Log().empty());
  // CreateWindow gave back 0, so the handle of the failed window can only be learned from the
  // first message logged for it.
  HWND tried             = Log().front().hwnd;
  // WM_SIZE and WM_MOVE are missing because the refusal comes before them; the two destroy
  // messages still arrive, so a procedure can free what it had set up.
  std::vector<UINT> want = {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};
  EXPECT_EQ(MessagesOf(tried), want);
  EXPECT_FALSE(IsWindow(tried));
  TestGetCounts(&after);
  EXPECT_EQ(after.windows, before.windows);
}

TEST_F(Windows, UnknownClassAndMissingParentFail) {
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 1, 0),
            0);
  // A WS_CHILD window needs a parent, and here the parent is 0.
  EXPECT_EQ(CreateWindow("TestWnd", "", WS_CHILD, 0, 0, 5, 5, 0, 0, 1, 0), 0);
  WNDCLASS wc{};
  EXPECT_EQ(RegisterClass(&wc), 0); // no procedure, no name
}

// The desktop's first child is the topmost top-level window; the rest
// follow it in Z order.
TEST_F(Windows, DesktopChildrenAreTheTopLevelWindows) {
  // Holds only while no earlier window is left over: the desktop must start without children.
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), 0);
  HWND below = Top();
  HWND above = Top(80, 60);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), above);
  EXPECT_EQ(GetWindow(above, GW_HWNDNEXT), below);
  DestroyWindow(above);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), below);
  DestroyWindow(below);
}

// A window's own copy of the system menu goes with the window, so no
// window made later meets it.
TEST_F(Windows, SystemMenuCopyGoesWithItsWindow) {
  HWND top   = Top();
  HMENU menu = GetSystemMenu(top, FALSE);
  // The menu must have items first, or the -1 after the destruction would prove nothing.
  ASSERT_GT(GetMenuItemCount(menu), 0);
  DestroyWindow(top);
  // -1 means that the handle is no longer a menu; an empty menu would give 0.
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

// Builds top with child a, grandchild a1 and an owned popup, then checks the order of destruction
// across all four windows.
TEST_F(Windows, DestroyOrderParentFirstThenChildrenNcDestroyReversed) {
  HWND top = Top();
  HWND a = CreateWindow("TestWnd", "", WS_CHILD, 0, 0, 10, 10, top, HMENU(101),
                        1, 0);
  HWND a1 =
      CreateWindow("TestWnd", "", WS_CHILD, 0, 0, 5, 5, a, HMENU(1), 1, 0);
  HWND owned = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 5, 5, top, 0, 1, 0);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  // Read from the common log rather than with MessagesOf, since the order between different
  // windows is the point here.
  for (const Logged &l : Log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY)
      got.push_back({l.hwnd, l.msg});
  // The owned popup is completely gone before top hears anything. Then WM_DESTROY runs down the
  // tree (top, a, a1) and WM_NCDESTROY comes back up (a1, a, top), so a parent still has its
  // children during its own WM_DESTROY.
  std::vector<std::pair<HWND, UINT>> want = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},
      {a, WM_DESTROY},     {a1, WM_DESTROY},      {a1, WM_NCDESTROY},
      {a, WM_NCDESTROY},   {top, WM_NCDESTROY}};
  EXPECT_EQ(got, want);
  for (HWND h : {top, a, a1, owned})
    EXPECT_FALSE(IsWindow(h));
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.windows, 0);
  // Every call on a dead handle fails quietly.
  RECT r{1, 2, 3, 4};
  GetWindowRect(top, &r);
  // The rectangle started as 1,2,3,4, so a 0 here shows that the call cleared it rather than
  // leaving it alone.
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Windows, TreeInCreationOrder) {
  HWND top = Top();
  HWND c[3];
  // The children are 10 wide and start at x = 0, 20 and 40, which leaves gaps such as 10 to 19 for
  // the hit tests below. Their ids are 100 to 102.
  for (int i = 0; i < 3; ++i)
    c[i] = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, i * 20, 0, 10, 10,
                        top, HMENU(100 + i), 1, 0);
  // The owner passed is the child c[1], yet GW_OWNER must later name top, the top-level window
  // above it.
  HWND owned = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 5, 5, c[1], 0, 1, 0);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c[0]);
  EXPECT_EQ(GetWindow(c[0], GW_HWNDNEXT), c[1]);
  EXPECT_EQ(GetWindow(c[1], GW_HWNDNEXT), c[2]);
  EXPECT_EQ(GetWindow(c[2], GW_HWNDNEXT), 0);
  EXPECT_EQ(GetWindow(c[2], GW_HWNDPREV), c[1]);
  EXPECT_EQ(GetWindow(c[1], GW_HWNDFIRST), c[0]);
  EXPECT_EQ(GetWindow(c[1], GW_HWNDLAST), c[2]);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top); // owners are top-level
  EXPECT_EQ(GetParent(c[2]), top);
  EXPECT_EQ(GetWindowWord(c[2], GWW_ID), 102);
  EXPECT_EQ(GetWindowWord(c[2], GWW_HWNDPARENT), top);
  EXPECT_EQ(GetWindowWord(c[2], GWW_HINSTANCE), 1);
  EXPECT_TRUE(IsChild(top, c[2]));
  EXPECT_FALSE(IsChild(c[2], top));
  POINT pt{25, 5};
  // x = 25 lies in the second child, which covers 20 to 29.
  EXPECT_EQ(ChildWindowFromPoint(top, pt), c[1]);
  pt = {15, 5};
  // x = 15 falls in the gap between two children but inside the parent, so the parent itself is
  // returned rather than 0.
  EXPECT_EQ(ChildWindowFromPoint(top, pt), top);
  char name[32];
  EXPECT_EQ(GetClassName(c[0], name, sizeof name), 7);
  EXPECT_STREQ(name, "TestWnd");
}

TEST_F(Windows, ExtraBytesStartZeroAndHoldValues) {
  HWND h = Top();
  EXPECT_EQ(GetWindowLong(h, 0), 0);
  EXPECT_EQ(GetWindowLong(h, 4), 0);
  // The setters return the previous value, here the initial zero.
  EXPECT_EQ(SetWindowLong(h, 4, 0x12345678), 0);
  EXPECT_EQ(GetWindowLong(h, 4), 0x12345678);
  // Words and longs share the same bytes, low word first: the long 0x12345678 at offset 4 has
  // 0x5678 at 4 and 0x1234 at 6.
  EXPECT_EQ(GetWindowWord(h, 4), 0x5678);
  // Replaces just the high half of that long and returns the old one, which turns 0x12345678 into
  // 0xBEEF5678.
  EXPECT_EQ(SetWindowWord(h, 6, 0xBEEF), 0x1234);
  EXPECT_EQ(GetWindowLong(h, 4), LONG(0xBEEF5678));
  // Beyond the extra bytes: nothing read or written.
  EXPECT_EQ(SetWindowLong(h, 6, 1), 0);
  // The window has 8 extra bytes. A long at 6 would need bytes 6 to 9, so it is refused as a
  // whole, although its first half would fit.
  EXPECT_EQ(GetWindowLong(h, 6), 0);
  EXPECT_EQ(GetWindowWord(h, 8), 0);
  // Negative offsets such as GWL_STYLE name the window's own fields and are not bound by the extra
  // bytes.
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE, LONG(WS_VISIBLE));
}

// Answers one message itself and hands all others to LoggingProc, so the log keeps working while
// the window is subclassed.
LRESULT Subclassed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1)
    return 99;
  return CallWindowProc(LoggingProc, hwnd, msg, wParam, lParam);
}

TEST_F(Windows, SubclassingReplacesTheProcedure) {
  HWND h = Top();
  EXPECT_EQ(GetWindowProc(h), LoggingProc);
  // The old procedure is returned, which is what a subclass needs in order to pass messages on.
  EXPECT_EQ(SetWindowProc(h, Subclassed), LoggingProc);
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 99);
  Log().clear();
  SendMessage(h, WM_USER + 2, 0, 0);
  // The message can only be in the log if Subclassed passed it on to LoggingProc.
  EXPECT_TRUE(Received(h, WM_USER + 2));
}

TEST_F(Windows, SystemClassesAreSeenByEveryInstance) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = LoggingProc;
  // Instance 0 makes the class visible to all instances; the window and the query below use
  // instance 7, which never registered it.
  wc.hInstance     = 0;
  wc.lpszClassName = "SysThing";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0); // twice for one instance
  // Class names are compared without regard to case: "systhing" and "SYSTHING" both find
  // "SysThing".
  HWND h = CreateWindow("systhing", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 7, 0);
  EXPECT_NE(h, 0);
  WNDCLASS got{};
  EXPECT_TRUE(GetClassInfo(7, "SYSTHING", &got));
  EXPECT_EQ(got.lpfnWndProc, LoggingProc);
}

// The state expected after one ShowWindow command on a window that was created hidden; active
// tells whether it took the activation from the other window.
struct ShowCase {
  int cmd;
  bool visible, iconic, zoomed, active;
};

TEST_F(Windows, ShowWindowCommands) {
  const ShowCase cases[] = {
      {SW_HIDE, false, false, false, false},
      {SW_SHOWNORMAL, true, false, false, true},
      {SW_SHOWMINIMIZED, true, true, false, true},
      {SW_SHOWMAXIMIZED, true, false, true, true},
      {SW_SHOWNOACTIVATE, true, false, false, false},
      {SW_SHOW, true, false, false, true},
      {SW_MINIMIZE, true, true, false, false},
      {SW_SHOWMINNOACTIVE, true, true, false, false},
      {SW_SHOWNA, true, false, false, false},
      {SW_RESTORE, true, false, false, true},
  };
  // Holds the activation before each command, so that a command that must not activate has a
  // visible window to leave it with.
  HWND other = Top(300, 300, 100, 100);
  for (const ShowCase &c : cases) {
    SCOPED_TRACE(c.cmd);
    HWND h = CreateWindow("TestWnd", "t", WS_POPUP | WS_CAPTION, 40, 30, 120,
                          90, 0, 0, 1, 0);
    // Needed in each round, because the previous round may have activated its own window and then
    // destroyed it.
    SetActiveWindow(other);
    EXPECT_FALSE(ShowWindow(h, c.cmd)); // was not visible
    EXPECT_EQ(bool(IsWindowVisible(h)), c.visible);
    EXPECT_EQ(bool(IsIconic(h)), c.iconic);
    EXPECT_EQ(bool(IsZoomed(h)), c.zoomed);
    EXPECT_EQ(GetActiveWindow() == h, c.active);
    RECT r;
    GetWindowRect(h, &r);
    // A maximized window may reach past the screen to put its borders out of sight, so the edges
    // are checked as limits and not as exact values.
    if (c.zoomed) {
      EXPECT_LE(r.left, 0);
      EXPECT_GE(r.right, GetSystemMetrics(SM_CXSCREEN));
    }
    // Restoring brings back the normal place whatever the state.
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    // 40 + 120 = 160, and below 30 + 90 = 120: the rectangle given at creation, even after
    // minimizing or maximizing.
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 120);
    // Holds for the SW_HIDE case too, since SW_RESTORE has just shown the window.
    EXPECT_TRUE(ShowWindow(h, SW_HIDE)); // was visible
    DestroyWindow(h);
  }
}

TEST_F(Windows, PlacementWhileMinimizedKeepsTheNormalRectangle) {
  HWND h = Top(100, 50, 200, 150);
  WINDOWPLACEMENT wp{};
  EXPECT_FALSE(GetWindowPlacement(h, &wp)); // length not set
  ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  // The length must be set before the call, which otherwise fails as shown above.
  wp.length = sizeof wp;
  // The 16-bit layout: three words (6), two points of 4 bytes (8) and a rectangle of 8 make 22. A
  // wider field or padding would break it.
  EXPECT_EQ(sizeof wp, 22u);
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.showCmd, SW_SHOWMINIMIZED);
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  EXPECT_EQ(wp.rcNormalPosition.top, 50);
  // Right and bottom are edges, not sizes: 100 + 200 = 300 and 50 + 150 = 200.
  EXPECT_EQ(wp.rcNormalPosition.right, 300);
  EXPECT_EQ(wp.rcNormalPosition.bottom, 200);
  // Moving a minimized window moves where it will be restored.
  SetWindowPos(h, 0, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h, SW_RESTORE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // The width comes from the normal rectangle, so neither the icon's size nor the zero size passed
  // with SWP_NOSIZE has replaced it.
  EXPECT_EQ(r.right - r.left, 200);
  // SetWindowPlacement puts a window at its normal place and state.
  wp.showCmd          = SW_SHOWNORMAL;
  // The structure still carries its length from above. The edges describe a window of 100 by 80 at
  // 5,6.
  wp.rcNormalPosition = RECT{5, 6, 105, 86};
  EXPECT_TRUE(SetWindowPlacement(h, &wp));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 86);
}

// What one set of flags must make of the same call; the four numbers are the edges of the window
// on the screen.
struct PosCase {
  UINT flags;
  int left, top, right, bottom;
  bool visible;
  bool activated;
};

TEST_F(Windows, SetWindowPosFlags) {
  const PosCase cases[] = {
      {SWP_NOSIZE | SWP_NOZORDER, 10, 20, 110, 100, true, true},
      {SWP_NOMOVE | SWP_NOZORDER, 50, 40, 80, 80, true, true},
      {SWP_NOZORDER | SWP_NOACTIVATE, 10, 20, 40, 60, true, false},
      {SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW, 50, 40, 150, 120, false,
       false},
      {SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE, 10, 20, 110, 100, true,
       false},
  };
  HWND other = Top(400, 300, 50, 50);
  for (const PosCase &c : cases) {
    SCOPED_TRACE(c.flags);
    HWND h = Top(50, 40, 100, 80);
    SetActiveWindow(other);
    Log().clear();
    // Every case asks for place 10,20 and size 30 by 40 on a window at 50,40 of 100 by 80. With
    // SWP_NOSIZE the result is 10,20,110,100; with SWP_NOMOVE 50,40,80,80; with neither
    // 10,20,40,60.
    EXPECT_TRUE(SetWindowPos(h, 0, 10, 20, 30, 40, c.flags));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);
    EXPECT_EQ(bool(IsWindowVisible(h)), c.visible);
    EXPECT_EQ(GetActiveWindow() == h, c.activated);
    // Each message must come exactly when its part was not switched off, so a needless WM_MOVE or
    // WM_SIZE fails as well.
    EXPECT_EQ(Received(h, WM_MOVE), !(c.flags & SWP_NOMOVE));
    EXPECT_EQ(Received(h, WM_SIZE), !(c.flags & SWP_NOSIZE));
    DestroyWindow(h);
  }
  // SWP_SHOWWINDOW shows a hidden window.
  HWND hidden = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 20, 20, 0, 0, 1, 0);
  // The zeros for place and size do not count, because SWP_NOMOVE and SWP_NOSIZE are set.
  SetWindowPos(hidden, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(hidden));
}

TEST_F(Windows, RectanglesAndPointConversion) {
  HWND top   = Top(50, 40, 200, 150, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                            10, 20, 60, 30, top, HMENU(5), 1, 0);
  RECT r;
  GetClientRect(top, &r);
  // A thin border and a caption: 1 px sides, 20 px at the top.
  EXPECT_EQ(r.right, 198);
  // 150 less 20 at the top and 1 at the bottom; the width above is 200 less 1 on each side.
  EXPECT_EQ(r.bottom, 129);
  GetWindowRect(child, &r);
  // A child's place counts from its parent's client area, which starts at 51,60 on the screen.
  EXPECT_EQ(r.left, 50 + 1 + 10);
  EXPECT_EQ(r.top, 40 + 20 + 20);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 58);
  POINT pt{0, 0};
  ClientToScreen(child, &pt);
  // The child stands at 61,80 and its own border takes one pixel, so its client area starts at
  // 62,81. Seen from the parent's client origin that is 11,21, as checked below.
  EXPECT_EQ(pt.x, 62);
  EXPECT_EQ(pt.y, 81);
  ScreenToClient(top, &pt);
  EXPECT_EQ(pt.x, 11);
  EXPECT_EQ(pt.y, 21);
  MoveWindow(child, 0, 0, 20, 20, TRUE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 51);
  // The child now covers 51 to 70 across and 60 to 79 down, so this point is inside it.
  pt = {55, 65};
  EXPECT_EQ(WindowFromPoint(pt), child);
  pt = {150, 150};
  EXPECT_EQ(WindowFromPoint(pt), top);
  pt = {5, 5};
  // No window covers 5,5, and the result is 0 rather than the desktop window.
  EXPECT_EQ(WindowFromPoint(pt), 0);
  // A disabled child is passed over; its parent is found instead.
  EnableWindow(child, FALSE);
  pt = {55, 65};
  EXPECT_EQ(WindowFromPoint(pt), top);
}

TEST_F(Windows, EnableWindowReportsThePreviousStateAndMovesFocus) {
  HWND top   = Top();
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                            top, HMENU(1), 1, 0);
  SetFocus(child);
  Log().clear();
  // The result tells whether the window was disabled before, not whether the call worked.
  EXPECT_FALSE(EnableWindow(child, FALSE)); // was enabled
  EXPECT_TRUE(EnableWindow(child, FALSE));  // already disabled
  EXPECT_FALSE(IsWindowEnabled(child));
  // A disabled window cannot keep the focus, which SetFocus gave it above.
  EXPECT_NE(GetFocus(), child);
  EXPECT_TRUE(Received(child, WM_KILLFOCUS));
  EXPECT_TRUE(Received(child, WM_ENABLE));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_TRUE(IsWindowEnabled(child));
}

TEST_F(Windows, FocusAndActivationMessages) {
  HWND a  = Top(0, 0, 100, 100);
  HWND ca = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a,
                         HMENU(1), 1, 0);
  HWND b  = Top(200, 0, 100, 100);
  ASSERT_EQ(GetActiveWindow(), b);
  SetFocus(ca); // activates a first
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), ca);
  Log().clear();
  EXPECT_EQ(SetActiveWindow(b), a);
  // The focus was on the child, so WM_KILLFOCUS goes to ca alone, while the deactivation goes to
  // its top-level window a.
  std::vector<UINT> wantA  = {WM_NCACTIVATE, WM_ACTIVATE};
  std::vector<UINT> wantCa = {WM_KILLFOCUS};
  // The newly active window is asked about its palette before it is told of the activation, and
  // gets the focus last.
  std::vector<UINT> wantB  = {WM_QUERYNEWPALETTE, WM_NCACTIVATE, WM_ACTIVATE,
                              WM_SETFOCUS};
  EXPECT_EQ(MessagesOf(a), wantA);
  EXPECT_EQ(MessagesOf(ca), wantCa);
  EXPECT_EQ(MessagesOf(b), wantB);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(TestGetForegroundWindow(), b);
  for (const Logged &l : Log())
    if (l.hwnd == a && l.msg == WM_NCACTIVATE) {
      // FALSE marks the caption as inactive; the same message with TRUE would be an activation.
      EXPECT_EQ(l.wParam, FALSE);
    }
  // Hiding the active window activates another.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), a);
  // Destroying the focus window moves the focus to its parent.
  SetFocus(ca);
  DestroyWindow(ca);
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(Windows, CaptionTextChangesThroughWmSetText) {
  HWND h = Top();
  // Drops the creation messages, so that a WM_SETTEXT found below comes from SetWindowText.
  Log().clear();
  SetWindowText(h, "New title");
  EXPECT_TRUE(Received(h, WM_SETTEXT));
  char buf[32];
  GetWindowText(h, buf, sizeof buf);
  EXPECT_STREQ(buf, "New title");
}

TEST_F(Windows, MetricsFollowTheScreen) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  TestSetScreenSize(1024, 768);
  // The new size must show at once, without a restart or a message loop.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  // RectanglesAndPointConversion counts on this 20 for its client heights and screen positions.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
}

TEST_F(Windows, CursorsAreSharedStockObjects) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR wait  = LoadCursor(0, IDC_WAIT);
  ASSERT_NE(arrow, 0);
  ASSERT_NE(wait, 0);
  EXPECT_NE(arrow, wait);
  // Loading the same cursor twice gives the same handle, so no caller owns it.
  EXPECT_EQ(LoadCursor(0, IDC_WAIT), wait);
  EXPECT_NE(LoadCursor(0, IDC_IBEAM), 0);
  // An unknown id gives 0 and not some default cursor.
  EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
  HCURSOR before = SetCursor(wait);
  EXPECT_EQ(TestGetCurrentCursor(), wait);
  // Puts the earlier cursor back; the result is the one being replaced, here wait.
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_EQ(TestGetCurrentCursor(), before);
  TESTCOUNTS c;
  TestGetCounts(&c);
  DeleteObject(wait); // stock: survives
  EXPECT_EQ(LoadCursor(0, IDC_WAIT), wait);
}

} // namespace

namespace {

TEST_F(Windows, PaletteCallsReachEveryTopLevelWindow) {
  HWND a     = Top(0, 0, 100, 100);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                            a, HMENU(1), 1, 0);
  HWND b     = Top(200, 0, 100, 100);
  EXPECT_TRUE(win16::user::IsForegroundWindow(b));
  EXPECT_FALSE(win16::user::IsForegroundWindow(child));
  SetActiveWindow(a);
  // A child counts as foreground when its top-level window is the active one.
  EXPECT_TRUE(win16::user::IsForegroundWindow(child));
  Log().clear();
  win16::user::SystemPaletteChanged(child);
  int seen = 0;
  for (const Logged &l : Log())
    if (l.msg == WM_PALETTECHANGED) {
      // wParam names the window that caused the change, here the child, so that a receiver can
      // recognise its own change.
      EXPECT_EQ(l.wParam, child);
      EXPECT_TRUE(l.hwnd == a || l.hwnd == b);
      ++seen;
    }
  // Both top-level windows are told, including the one that holds the child; the child itself gets
  // nothing.
  EXPECT_EQ(seen, 2);
}

TEST_F(Windows, DefaultControlColoursAreTheWindowColours) {
  HWND h  = Top();
  HDC hdc = GetDC(h);
  // A colour nobody would choose, so that the white found later must have been set by the handling
  // of WM_CTLCOLOR.
  SetBkColor(hdc, RGB(1, 2, 3));
  LRESULT brush =
      DefWindowProc(h, WM_CTLCOLOR, hdc, MAKELPARAM(h, CTLCOLOR_STATIC));
  EXPECT_EQ(HBRUSH(brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetBkColor(hdc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(hdc), RGB(0, 0, 0));
  ReleaseDC(h, hdc);
}

} // namespace

namespace {

// The bounding box, on the screen, of the pixels in r that are not the
// desktop's colour.
RECT Inked(const RECT &r, DWORD desktop) {
  // Starts inside out, so the first pixel found sets all four sides. If none is found, right stays
  // -1, which the caller tests for. Right and bottom lie one past the last pixel: a single pixel
  // at 5,7 gives 5,7,6,8.
  RECT box{32767, 32767, -1, -1};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (TestGetScreenPixel(x, y) != desktop) {
        box.left   = std::min<int>(box.left, x);
        box.top    = std::min<int>(box.top, y);
        box.right  = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  return box;
}

// Measures the text in a memory device context, so nothing is drawn on the screen and the result
// does not depend on any window.
int TextWidth(const char *face, int height, int weight, const char *text) {
  LOGFONT lf{};
  // A negative height asks for the height of the characters, a positive one for that of the whole
  // cell.
  lf.lfHeight = int16_t(height);
  lf.lfWeight = int16_t(weight);
  strcpy(lf.lfFaceName, face);
  HFONT f     = CreateFontIndirect(&lf);
  HDC hdc     = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(hdc, f);
  DWORD ext   = GetTextExtent(hdc, text, int(strlen(text)));
  // The font must be out of the device context before it is deleted.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  DeleteObject(f);
  // The extent packs the width in the low word and the height in the high word.
  return LOWORD(ext);
}

// An icon's title is in 8-point MS Sans Serif, not bold, on the caption
// colour while active, and wraps within the icon spacing (76 pixels).
TEST_F(Windows, IconTitleIsInTheSmallFaceWrappedToTheIconSpacing) {
  const int normal = TextWidth("MS Sans Serif", -11, FW_NORMAL, "Vestrola");
  const int bold   = TextWidth("System", -16, FW_BOLD, "Vestrola");
  // If both faces gave the same width, the width check below could not tell which one was used.
  ASSERT_NE(normal, bold);
  struct {
    const char *title;
    int lines;
    int width; // 0: at most the spacing
  } cases[] = {
      {"Vestrola", 1, normal + 2},
      {"Vestrola - SUNSET.BMP", 2, 0},
  };
  for (const auto &c : cases) {
    HWND h = Top(100, 100, 200, 120);
    SetWindowText(h, c.title);
    ShowWindow(h, SW_MINIMIZE);
    // Lets the pending paint messages run, since the title is read back from the screen.
    TestPumpMessages();
    ASSERT_TRUE(IsIconic(h)) << c.title;
    RECT ic;
    GetWindowRect(h, &ic);
    // A spot near the top right corner, away from the window and its icon, gives the bare
    // desktop's colour for Inked.
    const DWORD desktop = TestGetScreenPixel(630, 5);
    int mid             = (ic.left + ic.right) / 2;
    // A strip 120 pixels wide, centred below the icon and kept on the screen. It is wider than the
    // 76 allowed, so a title that is too wide shows up as such instead of being cut off by the
    // search.
    RECT below{int16_t(std::max(mid - 60, 0)), int16_t(ic.bottom + 1),
               int16_t(mid + 60), int16_t(std::min(ic.bottom + 40, 480))};
    RECT box = Inked(below, desktop);
    ASSERT_GE(box.right, 0) << c.title << ": no title";
    // Each line is 13 pixels high, so the wrapped title must measure 26.
    EXPECT_EQ(box.bottom - box.top, 13 * c.lines) << c.title;
    if (c.width) {
      EXPECT_EQ(box.right - box.left, c.width) << c.title;
    }
    EXPECT_LE(box.right - box.left, 76) << c.title;
    EXPECT_LE(box.bottom, 480) << c.title << ": cut by the screen's edge";
    DestroyWindow(h);
    // Brings the screen up to date, so that the next round does not measure remains of this title.
    TestPumpMessages();
  }
}

} // namespace
