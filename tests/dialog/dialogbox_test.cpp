// dialogbox_test.cpp - dialog boxes with the pointer: where a box opens
// for owners at various places (always on the screen), and the class
// cursors under the pointer in a dialog.
#include "dialog_fixture.h"

namespace {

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
