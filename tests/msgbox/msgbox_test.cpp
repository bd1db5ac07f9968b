// msgbox_test.cpp - the windowed message box: buttons for each type, the
// keys that close it, its place and its owner.
#include "dialog_fixture.h"

#include <string>

namespace {

// Shows message boxes owned by a main window and checks their answer, title, place and cleanup.
// Answer builds a list of steps, first the MessageBox call, then a look at the active box, then
// one step for each key, and RunSteps plays it. The result is read after RunSteps returns, since
// the box has to be closed by a key first. Each test calls CreateMain beforehand, because main_ is
// the owner.
struct BoxCase {
  const char *name;
  UINT type;
  std::vector<int> keys;
  int expected;
};

class MessageBoxTest : public DialogTest {
protected:
  // Shows a box owned by the main window and answers it with `keys`.
  int Answer(UINT type, const std::vector<int> &keys, LPCSTR caption,
             std::string *seenCaption = nullptr, RECT *seenRect = nullptr,
             bool *ownerEnabled = nullptr) {
    // No button has the ID -5, so a box that never returned cannot pass for an answered one.
    int result                               = -5;
    std::vector<std::function<void()>> steps = {
        [&] { result = MessageBox(main_, "Some text", caption, type); },
        [&] {
          HWND box      = GetActiveWindow();
          char text[64] = "";
          GetWindowText(box, text, sizeof text);
          if (seenCaption)
            *seenCaption = text;
          if (seenRect)
            GetWindowRect(box, seenRect);
          if (ownerEnabled)
            *ownerEnabled = IsWindowEnabled(main_) != 0;
        }};
    for (int vk : keys)
      steps.push_back([vk] { TestKeyPress(vk); });
    RunSteps(main_, steps);
    return result;
  }
};

TEST_F(MessageBoxTest, EachKeyAnswers) {
  ASSERT_NE(CreateMain(), 0);
  // In the Tab Space case, Tab moves the focus from OK to Cancel and Space presses it, hence
  // IDCANCEL. Esc answers IDNO when there is no Cancel button.
  const BoxCase cases[] = {
      {"OK, Enter", MB_OK, {VK_RETURN}, IDOK},
      {"OK, Esc", MB_OK, {VK_ESCAPE}, IDOK},
      {"OK, Space", MB_OK, {VK_SPACE}, IDOK},
      {"OK/Cancel, Enter", MB_OKCANCEL, {VK_RETURN}, IDOK},
      {"OK/Cancel, Esc", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"OK/Cancel, Tab Space", MB_OKCANCEL, {VK_TAB, VK_SPACE}, IDCANCEL},
      {"OK/Cancel, second default",
       MB_OKCANCEL | MB_DEFBUTTON2,
       {VK_RETURN},
       IDCANCEL},
      {"Yes/No, Esc", MB_YESNO | MB_ICONQUESTION, {VK_ESCAPE}, IDNO},
      {"Yes/No, N", MB_YESNO, {'N'}, IDNO},
      {"Yes/No/Cancel, Enter",
       MB_YESNOCANCEL | MB_ICONEXCLAMATION,
       {VK_RETURN},
       IDYES},
      {"Yes/No/Cancel, Esc", MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"Retry/Cancel, Enter",
       MB_RETRYCANCEL | MB_ICONHAND,
       {VK_RETURN},
       IDRETRY},
      {"Retry/Cancel, Esc",
       MB_RETRYCANCEL | MB_ICONASTERISK,
       {VK_ESCAPE},
       IDCANCEL},
  };
  for (const BoxCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Answer(c.type, c.keys, "Question"), c.expected);
    // The owner is disabled while a box is up and must be usable again before the next case
    // starts.
    EXPECT_TRUE(IsWindowEnabled(main_));
  }
}

TEST_F(MessageBoxTest, CloseCommandAnswersLikeEsc) {
  ASSERT_NE(CreateMain(), 0);
  int result = -5;
  RunSteps(main_, {[&] { result = MessageBox(main_, "t", "c", MB_OKCANCEL); },
                   [] {
                     // Posted, not sent, so this step ends before the box handles the close.
                     PostMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
                   }});
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MessageBoxTest, CentredModalAndCaptioned) {
  ASSERT_NE(CreateMain(), 0);
  std::string caption;
  RECT rc{};
  bool ownerEnabled = true;
  EXPECT_EQ(Answer(MB_OK, {VK_RETURN}, nullptr, &caption, &rc, &ownerEnabled),
            IDOK);
  EXPECT_EQ(caption, "Error");
  EXPECT_FALSE(ownerEnabled);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  EXPECT_GT(w, 0);
  // Centred on 640 x 480: a box 200 wide starts at 220. The tolerance of 1 absorbs rounding.
  EXPECT_NEAR(rc.left, (640 - w) / 2, 1);
  EXPECT_NEAR(rc.top, (480 - h) / 2, 1);
  // A long text wraps: the box stays within two thirds of the screen.
  std::string longText(600, 'x');
  // Leaves 100 words of five letters, which gives the text places to break.
  for (size_t i = 5; i < longText.size(); i += 6)
    longText[i] = ' ';
  RECT longRect{};
  RunSteps(main_, {[&] { MessageBox(main_, longText.c_str(), "c", MB_OK); },
                   [&] {
                     GetWindowRect(GetActiveWindow(), &longRect);
                     TestKeyPress(VK_RETURN);
                   }});
  // 640 * 2 / 3 is 426 in integers, so the limit is 446.
  EXPECT_LE(longRect.right - longRect.left, 640 * 2 / 3 + 20);
  EXPECT_GT(longRect.bottom - longRect.top, h);
}

TEST_F(MessageBoxTest, NothingLeftBehind) {
  ASSERT_NE(CreateMain(), 0);
  // One box before the first count, so that objects made once and then kept are not taken for a
  // leak.
  Answer(MB_OK | MB_ICONHAND, {VK_RETURN}, "c");
  TESTCOUNTS before{}, after{};
  TestGetCounts(&before);
  for (int i = 0; i < 10; ++i)
    Answer(MB_YESNO | MB_ICONHAND, {VK_ESCAPE}, "c");
  TestGetCounts(&after);
  EXPECT_EQ(after.windows, before.windows);
  EXPECT_EQ(after.gdiObjects, before.gdiObjects);
}

} // namespace
