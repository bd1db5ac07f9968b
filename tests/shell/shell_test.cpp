// shell_test.cpp - dropping files on windows: which window is posted
// WM_DROPFILES, what DragQueryFile and DragQueryPoint report about the
// drop, and that DragFinish releases it. Drops come through the headless
// screen's injection, as a file manager's would through the display.
#include "display/urilist.h"
#include "shell/shell.h"
#include "testwnd.h"

#include <cstring>
#include <string>

using namespace testwnd;

namespace {

class Drop : public Screen {
protected:
  // The drop handle of the last WM_DROPFILES that `hwnd` was posted.
  HDROP DropOf(HWND hwnd) {
    HDROP h = 0;
    for (const Logged &l : Log())
      if (l.hwnd == hwnd && l.msg == WM_DROPFILES)
        h = HDROP(l.wParam);
    return h;
  }
  int Drops() {
    int n = 0;
    for (const Logged &l : Log())
      n += l.msg == WM_DROPFILES;
    return n;
  }
  int Blocks() {
    TESTCOUNTS c;
    TestGetCounts(&c);
    return c.globalBlocks;
  }
  void DropAt(int x, int y, std::vector<LPCSTR> files) {
    Log().clear();
    TestDropFiles(x, y, int(files.size()), files.data());
    TestPumpMessages();
  }
};

TEST_F(Drop, AcceptingIsAnExtendedStyleBit) {
  HWND top = Top();
  EXPECT_FALSE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  DragAcceptFiles(top, TRUE);
  EXPECT_TRUE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  DragAcceptFiles(top, FALSE);
  EXPECT_FALSE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  DestroyWindow(top);
}

TEST_F(Drop, TheWindowUnderThePointerOrItsNearestAcceptingParentGetsIt) {
  HWND top   = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND inner = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 200,
                            150, top, HMENU(1), 1, 0);
  HWND leaf = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50,
                           inner, HMENU(2), 1, 0);
  HWND other = Top(400, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  LPCSTR one = "/tmp/a.bmp";

  // Nobody accepts yet: the drop goes nowhere and leaves no block behind.
  int before = Blocks();
  DropAt(25, 25, {one});
  EXPECT_FALSE(Received(leaf, WM_DROPFILES));
  EXPECT_FALSE(Received(inner, WM_DROPFILES));
  EXPECT_FALSE(Received(top, WM_DROPFILES));
  EXPECT_EQ(Blocks(), before);

  const struct {
    HWND accepting; // besides the top-level window
    int x, y;
    HWND expected;
  } cases[] = {
      {0, 25, 25, top},       // up from the leaf through both parents
      {inner, 25, 25, inner}, // the nearest accepting parent
      {leaf, 25, 25, leaf},   // the window under the pointer itself
      {leaf, 250, 180, top},  // outside both children
  };
  DragAcceptFiles(top, TRUE);
  for (const auto &c : cases) {
    DragAcceptFiles(inner, c.accepting == inner);
    DragAcceptFiles(leaf, c.accepting == leaf);
    DropAt(c.x, c.y, {one});
    for (HWND h : {top, inner, leaf})
      EXPECT_EQ(Received(h, WM_DROPFILES), h == c.expected)
          << "window " << h << " for a drop at " << c.x << "," << c.y;
    EXPECT_EQ(Drops(), 1); // posted once, to one window
    DragFinish(DropOf(c.expected));
  }
  EXPECT_EQ(Blocks(), before);

  // A top-level window that does not accept ends the search: its owner
  // is not asked.
  SetWindowLong(other, GWW_HWNDPARENT, top);
  DropAt(450, 50, {one});
  EXPECT_FALSE(Received(other, WM_DROPFILES));
  EXPECT_FALSE(Received(top, WM_DROPFILES));
  DestroyWindow(other);
  DestroyWindow(top);
}

TEST_F(Drop, DisabledWindowsTakeNoDrop) {
  HWND top   = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 50,
                            50, top, HMENU(1), 1, 0);
  DragAcceptFiles(top, TRUE);
  DragAcceptFiles(child, TRUE);
  int before = Blocks();
  LPCSTR one = "/tmp/a.bmp";

  // The owner of a modal box: nothing in it takes the drop.
  EnableWindow(top, FALSE);
  DropAt(20, 20, {one});
  DropAt(200, 150, {one});
  EXPECT_FALSE(Received(child, WM_DROPFILES));
  EXPECT_FALSE(Received(top, WM_DROPFILES));
  EXPECT_EQ(Blocks(), before);

  // A disabled child is passed over like the empty space of its parent,
  // as the pointer passes over it.
  EnableWindow(top, TRUE);
  EnableWindow(child, FALSE);
  DropAt(20, 20, {one});
  EXPECT_FALSE(Received(child, WM_DROPFILES));
  EXPECT_TRUE(Received(top, WM_DROPFILES));
  DragFinish(DropOf(top));
  EXPECT_EQ(Blocks(), before);
  DestroyWindow(top);
}

TEST_F(Drop, DragQueryFileGivesTheCountTheLengthsAndTheNames) {
  HWND top = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  DragAcceptFiles(top, TRUE);
  int before = Blocks();
  DropAt(20, 20,
         {"/home/u/first picture.bmp", "/tmp/\"quoted\"\\x.bmp",
          "/tmp/\xC3\xA9t\xC3\xA9.bmp"});
  HDROP h = DropOf(top);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Blocks(), before + 1);

  EXPECT_EQ(DragQueryFile(h, 0xFFFF, NULL, 0), 3);
  const char *names[] = {"/home/u/first picture.bmp", "/tmp/\"quoted\"\\x.bmp",
                         "/tmp/\xC3\xA9t\xC3\xA9.bmp"};
  for (UINT i = 0; i < 3; i++) {
    char buf[64];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(DragQueryFile(h, i, NULL, 0), strlen(names[i]));
    EXPECT_EQ(DragQueryFile(h, i, buf, sizeof buf), strlen(names[i]));
    EXPECT_STREQ(buf, names[i]);
  }

  // A buffer too small gets the start of the name, NUL-terminated.
  char small[6];
  memset(small, 'X', sizeof small);
  EXPECT_EQ(DragQueryFile(h, 0, small, sizeof small), 5);
  EXPECT_STREQ(small, "/home");
  char none[1] = {'X'};
  EXPECT_EQ(DragQueryFile(h, 0, none, 1), 0);
  EXPECT_EQ(none[0], '\0');
  EXPECT_EQ(DragQueryFile(h, 0, none, 0), 0);

  // Past the last file, and handles that name no drop.
  char buf[16] = "unchanged";
  EXPECT_EQ(DragQueryFile(h, 3, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "unchanged");
  EXPECT_EQ(DragQueryFile(0, 0xFFFF, NULL, 0), 0);
  HGLOBAL other = GlobalAlloc(GHND, 64);
  EXPECT_EQ(DragQueryFile(HDROP(other), 0xFFFF, NULL, 0), 0);
  DragFinish(HDROP(other)); // not a drop: left alone
  EXPECT_NE(GlobalSize(other), 0u);
  GlobalFree(other);

  DragFinish(h);
  EXPECT_EQ(Blocks(), before);
  EXPECT_EQ(DragQueryFile(h, 0xFFFF, NULL, 0), 0);
  DestroyWindow(top);
}

TEST_F(Drop, DragQueryPointIsInTheReceiversClientCoordinates) {
  // A captioned window: its client area starts below the caption.
  HWND top = Top(100, 80, 200, 150);
  DragAcceptFiles(top, TRUE);
  POINT origin = {0, 0};
  ClientToScreen(top, &origin);

  DropAt(origin.x + 30, origin.y + 40, {"/tmp/a.bmp"});
  HDROP h = DropOf(top);
  ASSERT_NE(h, 0);
  POINT pt = {-1, -1};
  EXPECT_TRUE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt.x, 30);
  EXPECT_EQ(pt.y, 40);
  DragFinish(h);

  // On the caption: outside the client area, above its top.
  DropAt(origin.x + 30, origin.y - 5, {"/tmp/a.bmp"});
  h = DropOf(top);
  ASSERT_NE(h, 0);
  EXPECT_FALSE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt.x, 30);
  EXPECT_EQ(pt.y, -5);
  DragFinish(h);
  DestroyWindow(top);
}

TEST_F(Drop, TheWindowTheDisplayNamesWinsOverAStalePoint) {
  HWND top   = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND other = Top(400, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  DragAcceptFiles(top, TRUE);
  DragAcceptFiles(other, TRUE);
  Log().clear();
  // The pointer position lies over the other window; the named one wins,
  // and without a name the point counts.
  ASSERT_TRUE(win16::shell::DropFiles(top, 450, 50, {"/tmp/one.bmp"}));
  ASSERT_TRUE(win16::shell::DropFiles(0, 450, 50, {"/tmp/two.bmp"}));
  TestPumpMessages();
  EXPECT_EQ(Drops(), 2);
  char buf[32] = "";
  HDROP first = DropOf(top), second = DropOf(other);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  DragQueryFile(first, 0, buf, sizeof buf);
  EXPECT_STREQ(buf, "/tmp/one.bmp");
  DragQueryFile(second, 0, buf, sizeof buf);
  EXPECT_STREQ(buf, "/tmp/two.bmp");
  DragFinish(first);
  DragFinish(second);
  // Names that are all empty make no drop.
  EXPECT_FALSE(win16::shell::DropFiles(top, 10, 10, {"", ""}));
  DestroyWindow(other);
  DestroyWindow(top);
}

TEST_F(Drop, AHugeDropIsCutToItsFirstNamesAndTheNextStartsClean) {
  HWND top = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  DragAcceptFiles(top, TRUE);
  int before = Blocks();
  std::vector<std::string> many;
  for (int i = 0; i < 70000; ++i)
    many.push_back("/tmp/n" + std::to_string(i));
  std::vector<LPCSTR> p;
  for (const std::string &m : many)
    p.push_back(m.c_str());
  DropAt(20, 20, p);
  HDROP h = DropOf(top);
  ASSERT_NE(h, 0);
  const UINT cap = UINT(win16::display::kMaxDropNames);
  EXPECT_EQ(DragQueryFile(h, 0xFFFF, NULL, 0), cap);
  char buf[32] = "";
  DragQueryFile(h, 0, buf, sizeof buf);
  EXPECT_STREQ(buf, "/tmp/n0");
  DragQueryFile(h, cap - 1, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), "/tmp/n" + std::to_string(cap - 1));
  DragFinish(h);

  DropAt(20, 20, {"/tmp/b.bmp"});
  h = DropOf(top);
  ASSERT_NE(h, 0);
  EXPECT_EQ(DragQueryFile(h, 0xFFFF, NULL, 0), 1u);
  DragQueryFile(h, 0, buf, sizeof buf);
  EXPECT_STREQ(buf, "/tmp/b.bmp");
  DragFinish(h);
  EXPECT_EQ(Blocks(), before);
  DestroyWindow(top);
}

// A drop made while a loop of USER tracks the mouse or the keyboard (the
// mouse is captured) is refused as under a modal box: it is not handled
// inside the loop, nor kept for later.
struct Tracking {
  const char *name;
  int hit;           // where the press goes (0: none, the loop is posted)
  UINT startCommand; // WM_SYSCOMMAND that starts it, when hit is 0
  int endKey;        // the key that ends it; 0: the button comes up
};

void PrintTo(const Tracking &t, std::ostream *os) {
  *os << t.name;
}

class DropWhileTracking : public Drop,
                          public ::testing::WithParamInterface<Tracking> {
protected:
  static void Idle(void *self) {
    static_cast<DropWhileTracking *>(self)->OnIdle();
  }
  void OnIdle() {
    ++idles;
    if (idles == 1) {
      captured   = GetCapture() != 0;
      wouldTake  = win16::shell::WouldTakeDrop(top, dropAt.x, dropAt.y);
      LPCSTR one = "/tmp/a.bmp";
      TestDropFiles(dropAt.x, dropAt.y, 1, &one);
    } else if (idles == 2 || idles % 50 == 0) {
      if (GetParam().endKey)
        TestKeyPress(GetParam().endKey);
      else // away from any button, so that nothing is pressed
        TestMouseUp(0, dropAt.x, dropAt.y);
    }
  }
  // A screen point of the window where it hit-tests as `hit`.
  POINT PointOn(int hit) {
    RECT r;
    GetWindowRect(top, &r);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit)
          return {int16_t(x + 1), int16_t(y + 1)};
    return {-1, -1};
  }
  HWND top = 0;
  POINT dropAt{};
  int idles      = 0;
  bool captured  = false;
  bool wouldTake = true;
};

TEST_P(DropWhileTracking, IsRefusedAndNotKept) {
  top = Top(100, 80, 300, 200,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VSCROLL |
                WS_VISIBLE);
  DragAcceptFiles(top, TRUE);
  SetScrollRange(top, SB_VERT, 0, 10, TRUE);
  dropAt = {240, 150}; // beside the system menu when it opens
  ClientToScreen(top, &dropAt);
  TestPumpMessages();
  int before = Blocks();
  ASSERT_TRUE(win16::shell::WouldTakeDrop(top, dropAt.x, dropAt.y));

  Log().clear();
  TestSetIdleHook(Idle, this);
  if (GetParam().hit) {
    POINT pt = PointOn(GetParam().hit);
    ASSERT_GE(pt.x, 0) << "no part of the window hit-tests as "
                       << GetParam().hit;
    TestMouseDown(0, pt.x, pt.y);
    if (GetParam().endKey) // the system menu stays open after a click
      TestMouseUp(0, pt.x, pt.y);
  } else
    PostMessage(top, WM_SYSCOMMAND, GetParam().startCommand, 0);
  TestPumpMessages();
  TestSetIdleHook(NULL, NULL);
  TestPumpMessages();

  EXPECT_GE(idles, 1) << "no loop ran";
  EXPECT_TRUE(captured);
  EXPECT_FALSE(wouldTake);
  EXPECT_FALSE(Received(top, WM_DROPFILES));
  EXPECT_EQ(Blocks(), before);
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_FALSE(IsIconic(top));
  // Once the loop has ended, drops are taken again.
  DropAt(dropAt.x, dropAt.y, {"/tmp/b.bmp"});
  EXPECT_TRUE(Received(top, WM_DROPFILES));
  DragFinish(DropOf(top));
  EXPECT_EQ(Blocks(), before);
  DestroyWindow(top);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, DropWhileTracking,
    ::testing::Values(Tracking{"SystemMenu", HTSYSMENU, 0, VK_ESCAPE},
                      Tracking{"KeyboardMove", 0, SC_MOVE, VK_RETURN},
                      Tracking{"CaptionDrag", HTCAPTION, 0, 0},
                      Tracking{"ScrollBar", HTVSCROLL, 0, 0},
                      Tracking{"MinimizeBox", HTMINBUTTON, 0, 0}),
    [](const ::testing::TestParamInfo<Tracking> &i) {
      return std::string(i.param.name);
    });

TEST_F(Drop, AnInjectedDropComesThroughTheInputQueueInOrder) {
  HWND top = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  DragAcceptFiles(top, TRUE);
  Log().clear();
  LPCSTR one = "/tmp/a.bmp";
  TestClick(20, 20);
  TestDropFiles(20, 20, 1, &one);
  TestClick(30, 30);
  TestPumpMessages();
  std::vector<UINT> got;
  for (UINT m : MessagesOf(top))
    if (m == WM_LBUTTONDOWN || m == WM_DROPFILES)
      got.push_back(m);
  std::vector<UINT> want = {WM_LBUTTONDOWN, WM_DROPFILES, WM_LBUTTONDOWN};
  EXPECT_EQ(got, want);
  DragFinish(DropOf(top));
  DestroyWindow(top);
}

} // namespace
