// textinput_test.cpp - what USER tells a display's text input before it
// waits: whether a visible, enabled, writable edit control has the focus,
// and where its caret is on the screen; only when that changed.
#include "window_fixture.h"
#include "display/display.h"
#include "user/user.h"

#include <vector>

using namespace wintest;

namespace {

struct Told {
  bool on;
  int x, y, height;
  bool operator==(const Told &o) const {
    return on == o.on && x == o.x && y == o.y && height == o.height;
  }
};

std::ostream &operator<<(std::ostream &os, const Told &t) {
  return os << (t.on ? "on" : "off") << " at " << t.x << "," << t.y
            << " height " << t.height;
}

std::vector<Told> g_told;

void Record(bool on, int x, int y, int height) {
  g_told.push_back({on, x, y, height});
}

class TextInputTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    saved_ = win16::user::ReplaceBackendForTest(nullptr);
    ASSERT_NE(saved_, nullptr);
    display_           = *saved_;
    display_.textInput = Record;
    win16::user::ReplaceBackendForTest(&display_);
    g_told.clear();
  }
  void TearDown() override {
    win16::user::ReplaceBackendForTest(saved_);
    HeadlessTest::TearDown();
  }

  // Delivers what is pending, then lets the program come to its wait once
  // (the idle hook ends it at once): the display hears of the text input
  // there. Returns what it was told.
  static std::vector<Told> Wait() {
    g_told.clear();
    bool waited = false;
    TestSetIdleHook([](void *p) { *static_cast<bool *>(p) = true; }, &waited);
    for (int i = 0; i < 100 && !waited; ++i) {
      TestPumpMessages();
      WaitMessage();
    }
    TestSetIdleHook(nullptr, nullptr);
    EXPECT_TRUE(waited) << "the message loop never came to its wait";
    return g_told;
  }

  // Where the edit's caret is on the screen now, and its client height.
  static Told At(HWND edit) {
    POINT pt;
    GetCaretPos(&pt);
    ClientToScreen(edit, &pt);
    RECT r;
    GetClientRect(edit, &r);
    return {true, pt.x, pt.y, r.bottom - r.top};
  }

  const win16::display::Backend *saved_ = nullptr;
  win16::display::Backend display_;
};

const Told kOff = {false, 0, 0, 0};

TEST_F(TextInputTest, FollowsTheFocusedWritableEdit) {
  HWND parent = MakeParent();
  HWND edit =
      MakeControl("EDIT", WS_BORDER | ES_AUTOHSCROLL, 1, 10, 10, 200, 24);
  HWND button = MakeControl("BUTTON", BS_PUSHBUTTON, 2, 10, 50, 80, 24, "OK");
  EXPECT_EQ(Wait(), std::vector<Told>{}) << "nothing has the caret yet";

  SetFocus(edit);
  std::vector<Told> told = Wait();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], At(edit));
  EXPECT_GT(told[0].height, 0);
  POINT origin = {0, 0};
  ClientToScreen(edit, &origin);
  EXPECT_GE(told[0].x, origin.x);
  EXPECT_EQ(Wait(), std::vector<Told>{}) << "told again without a change";

  // Typing moves the caret along the line.
  TestTypeText("abc");
  told = Wait();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], At(edit));
  EXPECT_GT(told[0].x, origin.x);

  // The window moved: the caret is elsewhere on the screen although it
  // did not move in the control.
  Told before = At(edit);
  SetWindowPos(parent, 0, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  told = Wait();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], At(edit));
  EXPECT_EQ(told[0].x - before.x, 40);
  EXPECT_EQ(told[0].y - before.y, 50);

  struct Step {
    const char *what;
    void (*change)(HWND edit, HWND button);
    bool on;
  };
  const Step steps[] = {
      {"made read-only",
       [](HWND e, HWND) {
         SetWindowLong(e, GWL_STYLE, GetWindowLong(e, GWL_STYLE) | ES_READONLY);
       },
       false},
      {"writable again",
       [](HWND e, HWND) {
         SetWindowLong(e, GWL_STYLE,
                       GetWindowLong(e, GWL_STYLE) & ~LONG(ES_READONLY));
       },
       true},
      {"disabled", [](HWND e, HWND) { EnableWindow(e, FALSE); }, false},
      {"enabled and focused",
       [](HWND e, HWND) {
         EnableWindow(e, TRUE);
         SetFocus(e);
       },
       true},
      {"hidden", [](HWND e, HWND) { ShowWindow(e, SW_HIDE); }, false},
      {"shown and focused",
       [](HWND e, HWND) {
         ShowWindow(e, SW_SHOW);
         SetFocus(e);
       },
       true},
      {"a button focused", [](HWND, HWND b) { SetFocus(b); }, false},
      {"focused again", [](HWND e, HWND) { SetFocus(e); }, true},
  };
  for (const Step &s : steps) {
    s.change(edit, button);
    told = Wait();
    ASSERT_EQ(told.size(), 1u) << s.what;
    EXPECT_EQ(told[0], s.on ? At(edit) : kOff) << s.what;
  }

  // The edit goes with its window: nothing has the caret.
  DestroyWindow(parent);
  EXPECT_EQ(Wait(), std::vector<Told>{kOff});
}

} // namespace
