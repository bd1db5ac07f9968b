// caret_clipboard_test.cpp - the one caret (drawn by inverting, hidden
// and shown in pairs) and the clipboard, inside the process and through
// the display's hooks.
#include "window_fixture.h"
#include "display/display.h"
#include "user/user.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace wintest;

namespace {

class CaretTest : public HeadlessTest {};

TEST_F(CaretTest, InvertsItsRectangleWhileShown) {
  HWND w = MakeParent();
  TestPumpMessages();
  DWORD before = TestGetClientPixel(w, 12, 12);
  CreateCaret(w, 0, 2, 10);
  SetCaretPos(11, 8);
  POINT pt;
  GetCaretPos(&pt);
  EXPECT_EQ(pt.x, 11);
  EXPECT_EQ(pt.y, 8);
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before); // a new caret is hidden
  ShowCaret(w);
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before ^ 0xFFFFFF);
  EXPECT_EQ(TestGetClientPixel(w, 13, 12), before); // 2 pixels wide
  HideCaret(w);
  HideCaret(w);
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before);
  ShowCaret(w); // one hide is still pending
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before);
  ShowCaret(w);
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before ^ 0xFFFFFF);
  // Moving takes it from the old place to the new one.
  SetCaretPos(40, 8);
  EXPECT_EQ(TestGetClientPixel(w, 12, 12), before);
  EXPECT_EQ(TestGetClientPixel(w, 41, 12),
            TestGetClientPixel(w, 45, 12) ^ 0xFFFFFF);
  DestroyCaret();
  EXPECT_EQ(TestGetClientPixel(w, 41, 12), TestGetClientPixel(w, 45, 12));
  // Calls without a caret do nothing.
  ShowCaret(w);
  HideCaret(w);
  SetCaretPos(1, 1);
}

class ClipboardTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    saved_ = win16::user::ReplaceBackendForTest(nullptr);
    ASSERT_NE(saved_, nullptr);
    display_ = *saved_;
    win16::user::ReplaceBackendForTest(&display_);
  }
  void TearDown() override {
    win16::user::ReplaceBackendForTest(saved_);
    HeadlessTest::TearDown();
  }
  // The running display, with the clipboard each test gives it.
  void UseClipboard(void (*set)(const char *), bool (*get)(char **)) {
    display_.setClipboardText = set;
    display_.getClipboardText = get;
  }
  static HGLOBAL Block(const char *text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)strlen(text) + 1);
    strcpy((char *)GlobalLock(h), text);
    GlobalUnlock(h);
    return h;
  }
  static std::string Read() {
    std::string s;
    if (!OpenClipboard(0))
      return "<not opened>";
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) {
      s = (const char *)GlobalLock(h);
      GlobalUnlock(h);
    } else {
      s = "<none>";
    }
    CloseClipboard();
    return s;
  }
  const win16::display::Backend *saved_ = nullptr;
  win16::display::Backend display_;
};

TEST_F(ClipboardTest, TextRoundTripInsideTheProcess) {
  UseClipboard(nullptr, nullptr);
  HGLOBAL refused = Block("x");
  EXPECT_FALSE(SetClipboardData(CF_TEXT, refused)); // not open
  EXPECT_EQ(GlobalFree(refused), 0);                // still the caller's
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0)); // one opener at a time
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(SetClipboardData(CF_TEXT, Block("caf\xc3\xa9")));
  refused = Block("bitmap?");
  EXPECT_FALSE(SetClipboardData(2, refused)); // text only
  EXPECT_EQ(GlobalFree(refused), 0);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(Read(), "caf\xc3\xa9");
  EXPECT_EQ(Read(), "caf\xc3\xa9"); // reading leaves it there
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(Read(), "<none>");
}

std::string g_backend;
bool g_backendHas = false;
void FakeSet(const char *t) {
  g_backend    = t;
  g_backendHas = true;
}
bool FakeGet(char **out) {
  if (!g_backendHas)
    return false;
  *out = strdup(g_backend.c_str());
  return true;
}

TEST_F(ClipboardTest, TextGoesThroughTheDisplayWhenItHasAClipboard) {
  UseClipboard(FakeSet, FakeGet);
  g_backendHas = false;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Block("from us"));
  CloseClipboard();
  EXPECT_EQ(g_backend, "from us");
  g_backend = "from another program";
  EXPECT_EQ(Read(), "from another program");
}

} // namespace
