// caret_clipboard_test.cpp - the one caret (drawn by inverting, hidden
// and shown in pairs) and the clipboard, inside the process and through
// the display's hooks.
#include "window_fixture.h"
#include "hooks.h"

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
    savedSet_ = win16::hooks::clipboardSetText;
    savedGet_ = win16::hooks::clipboardGetText;
  }
  void TearDown() override {
    win16::hooks::clipboardSetText = savedSet_;
    win16::hooks::clipboardGetText = savedGet_;
    HeadlessTest::TearDown();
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
  void (*savedSet_)(const char *) = nullptr;
  bool (*savedGet_)(char **)      = nullptr;
};

TEST_F(ClipboardTest, TextRoundTripInsideTheProcess) {
  win16::hooks::clipboardSetText = nullptr;
  win16::hooks::clipboardGetText = nullptr;
  HGLOBAL refused                = Block("x");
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
  win16::hooks::clipboardSetText = FakeSet;
  win16::hooks::clipboardGetText = FakeGet;
  g_backendHas                   = false;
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
