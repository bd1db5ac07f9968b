// memscreen_test.cpp - the screen in memory that a backend without real
// windows composes: which window's pixels show where, and when; and the
// icon USER stands there for a minimized window.
#include "display/memscreen.h"
#include "testwnd.h"

#include <vector>

using namespace testwnd;
using win16::IRect;
using win16::Surface;
using win16::display::MemoryScreen;

namespace {

constexpr uint32_t kDesk = 0x00336699;

// A window's pixels, all of one colour.
struct Pixels {
  std::vector<uint32_t> px;
  Surface s;
  Pixels(int cx, int cy, uint32_t colour)
      : px(size_t(cx) * size_t(cy), colour), s{px.data(), cx, cy, cx} {}
};

uint32_t At(const Surface &s, int x, int y) {
  return s.pixels[size_t(y) * s.pitch + x];
}

class Memory : public ::testing::Test {
protected:
  void SetUp() override { screen.SetSize(40, 30); }
  // A shown window of one colour at (x, y), 10 x 10.
  void *Shown(Pixels &p, int x, int y) {
    void *w = screen.Create(x, y, p.s.width, p.s.height);
    screen.Present(w, p.s);
    screen.Show(w, true);
    return w;
  }
  MemoryScreen screen;
  Pixels red{10, 10, 0xFF0000}, green{10, 10, 0x00FF00};
};

TEST_F(Memory, WindowsLieOverTheDesktopClippedToTheScreen) {
  Shown(red, 35, 25); // half off the screen to the right and below
  const Surface &s = screen.Compose(kDesk);
  ASSERT_EQ(s.width, 40);
  ASSERT_EQ(s.height, 30);
  EXPECT_EQ(At(s, 0, 0), kDesk);
  EXPECT_EQ(At(s, 34, 25), kDesk);
  EXPECT_EQ(At(s, 35, 25), 0xFF0000u);
  EXPECT_EQ(At(s, 39, 29), 0xFF0000u);
}

TEST_F(Memory, OnlyShownAndPresentedWindowsShow) {
  void *w = screen.Create(0, 0, 10, 10); // neither presented nor shown
  EXPECT_EQ(At(screen.Compose(kDesk), 5, 5), kDesk);
  screen.Show(w, true); // shown, but no pixels yet
  EXPECT_EQ(At(screen.Compose(kDesk), 5, 5), kDesk);
  screen.Present(w, red.s);
  EXPECT_EQ(At(screen.Compose(kDesk), 5, 5), 0xFF0000u);
  screen.Show(w, false);
  EXPECT_EQ(At(screen.Compose(kDesk), 5, 5), kDesk);
  screen.Show(w, true);
  screen.SetRect(w, 20, 10, 10, 10);
  const Surface &s = screen.Compose(kDesk);
  EXPECT_EQ(At(s, 5, 5), kDesk);
  EXPECT_EQ(At(s, 25, 15), 0xFF0000u);
  screen.Destroy(w);
  EXPECT_EQ(At(screen.Compose(kDesk), 25, 15), kDesk);
}

// Red at (0, 0) and green at (5, 5) overlap in (5..9, 5..9).
struct StackCase {
  const char *name;
  bool redFirst;    // the order given, top first
  bool listBoth;    // false: only the first is listed
  uint32_t overlap; // what shows where they overlap
};

class Stacking : public Memory,
                 public ::testing::WithParamInterface<StackCase> {};

TEST_P(Stacking, TheOrderGivenDecidesWhichShowsOnTop) {
  const StackCase &c = GetParam();
  void *r            = Shown(red, 0, 0);
  void *g = Shown(green, 5, 5); // made last: on top until told otherwise
  EXPECT_EQ(At(screen.Compose(kDesk), 7, 7), 0x00FF00u);
  void *order[2] = {c.redFirst ? r : g, c.redFirst ? g : r};
  screen.SetStacking(order, c.listBoth ? 2 : 1);
  const Surface &s = screen.Compose(kDesk);
  EXPECT_EQ(At(s, 7, 7), c.overlap);
  EXPECT_EQ(At(s, 2, 2), 0xFF0000u);
  EXPECT_EQ(At(s, 12, 12), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, Stacking,
    ::testing::Values(StackCase{"RedOnTop", true, true, 0xFF0000},
                      StackCase{"GreenOnTop", false, true, 0x00FF00},
                      // A window the list leaves out goes below the others.
                      StackCase{"OnlyRedListed", true, false, 0xFF0000},
                      StackCase{"OnlyGreenListed", false, false, 0x00FF00}),
    [](const ::testing::TestParamInfo<StackCase> &i) { return i.param.name; });

TEST_F(Memory, PixelsChangedAndPresentedAgainShow) {
  Shown(red, 0, 0);
  void *w = screen.Create(0, 0, 10, 10);
  screen.Show(w, true);
  screen.Present(w, green.s);
  EXPECT_EQ(At(screen.Compose(kDesk), 1, 1), 0x00FF00u);
  green.px[11] = 0x0000FF; // (1, 1)
  screen.Present(w, green.s);
  EXPECT_EQ(At(screen.Compose(kDesk), 1, 1), 0x0000FFu);
  // Another desktop colour composes anew too.
  EXPECT_EQ(At(screen.Compose(0x123456), 20, 20), 0x123456u);
}

// Whether a composition is new: a display that copies the screen out
// (the page's canvas) copies it only then.
TEST_F(Memory, ComposeTellsWhetherAnythingChanged) {
  bool changed = false;
  screen.Compose(kDesk, &changed);
  EXPECT_TRUE(changed); // the first time
  screen.Compose(kDesk, &changed);
  EXPECT_FALSE(changed);
  screen.SetSize(40, 30); // the size it has
  screen.Compose(kDesk, &changed);
  EXPECT_FALSE(changed);
  void *w = Shown(red, 0, 0);
  screen.Compose(kDesk, &changed);
  EXPECT_TRUE(changed);
  screen.SetRect(w, 1, 1, 10, 10);
  screen.Compose(kDesk, &changed);
  EXPECT_TRUE(changed);
  screen.Compose(0x123456, &changed);
  EXPECT_TRUE(changed);
  screen.SetSize(20, 20);
  const Surface &s = screen.Compose(0x123456, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(s.width, 20);
}

// Which window is where, for a drop the page reports by its point.
TEST_F(Memory, WindowAtIsTheShownWindowOnTop) {
  void *r      = Shown(red, 0, 0);
  void *g      = Shown(green, 5, 5); // on top
  void *hidden = screen.Create(30, 20, 10, 10);
  EXPECT_EQ(screen.WindowAt(2, 2), r);
  EXPECT_EQ(screen.WindowAt(7, 7), g);
  EXPECT_EQ(screen.WindowAt(14, 14), g);
  EXPECT_EQ(screen.WindowAt(15, 15), nullptr); // right and bottom are outside
  EXPECT_EQ(screen.WindowAt(35, 25), nullptr); // not shown
  void *order[2] = {r, g};
  screen.SetStacking(order, 2);
  EXPECT_EQ(screen.WindowAt(7, 7), r);
  IRect rc = screen.RectOf(hidden);
  EXPECT_EQ(rc.left, 30);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(rc.right, 40);
  EXPECT_EQ(rc.bottom, 30);
  screen.Destroy(hidden);
  EXPECT_TRUE(screen.RectOf(hidden).Empty());
}

TEST_F(Screen, AMinimizedWindowsIconIsDrawnAgainWhenItsTitleChanges) {
  HWND h = Top();
  ShowWindow(h, SW_MINIMIZE);
  TestPumpMessages();
  RECT ic;
  GetWindowRect(h, &ic);
  // The title's row, below the icon.
  auto row = [&] {
    std::vector<DWORD> px;
    for (int x = ic.left - 22; x < ic.right + 22; ++x)
      for (int y = ic.bottom + 2; y < ic.bottom + 20; ++y)
        px.push_back(TestGetScreenPixel(x, y));
    return px;
  };
  std::vector<DWORD> before = row();
  SetWindowText(h, "Another title, longer");
  TestPumpMessages();
  EXPECT_TRUE(IsIconic(h));
  EXPECT_NE(row(), before);
  SetWindowText(h, "Test");
  TestPumpMessages();
  EXPECT_EQ(row(), before);
}

} // namespace
