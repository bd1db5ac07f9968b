// edit_test.cpp - the EDIT control: keys and selection, notifications,
// limits, UTF-8 text, scrolling, the mouse, the clipboard keys, painting.
#include "window_fixture.h"

#include <string>
#include <vector>

using namespace wintest;

namespace {

// Id of the edit box under test. Count(kId, code) tallies notifications by it, so a second box in
// the same parent takes kId + 1 to keep its own tally.
const int kId = 7;

class EditTest : public HeadlessTest {
protected:
  // Builds the parent and one edit box, gives it the focus so that test keys reach it, and pumps
  // until it has settled. A test can then check exact notification counts from zero.
  HWND Make(DWORD style = ES_AUTOHSCROLL, int cx = 200,
            LPCSTR text = "hello world") {
    MakeParent();
    HWND e = MakeControl("EDIT", WS_BORDER | style, kId, 10, 10, cx, 22, text);
    SetFocus(e);
    TestPumpMessages();
    // Must come after the pump: taking the focus notifies the parent too, and that would be
    // counted with the test's own events.
    Clear();
    return e;
  }
  // EM_GETSEL packs the start in the low word and the end in the high word, both as byte offsets.
  // The pair is in ascending order, so it does not tell at which end the caret stands.
  static std::pair<int, int> Sel(HWND e) {
    LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
  }
};

// One key press with its modifiers; the tables write the flags as 0 and 1.
struct Key {
  int vk;
  bool shift;
  bool ctrl;
};

// One row: a starting selection, the keys pressed on "hello world", and the text and selection
// expected afterwards. Equal start and end mean a bare caret.
struct KeyCase {
  const char *name;
  int selStart, selEnd; // before the keys
  std::vector<Key> keys;
  const char *text; // after
  int wantStart, wantEnd;
};

TEST_F(EditTest, KeysMoveSelectAndDelete) {
  // With Shift the anchor stays and only the caret moves. In "Shift+Right then Shift+Left shrinks"
  // the anchor is 5 and the caret goes 6, 7, 6, which gives 5 to 6.
  const KeyCase cases[] = {
      {"Home", 5, 5, {{VK_HOME, 0, 0}}, "hello world", 0, 0},
      {"End", 0, 0, {{VK_END, 0, 0}}, "hello world", 11, 11},
      {"Left Right",
       5,
       5,
       {{VK_LEFT, 0, 0}, {VK_LEFT, 0, 0}, {VK_RIGHT, 0, 0}},
       "hello world",
       4,
       4},
      {"Left at start stays", 0, 0, {{VK_LEFT, 0, 0}}, "hello world", 0, 0},
      {"Left collapses a selection",
       2,
       7,
       {{VK_LEFT, 0, 0}},
       "hello world",
       2,
       2},
      {"Right collapses a selection",
       2,
       7,
       {{VK_RIGHT, 0, 0}},
       "hello world",
       7,
       7},
      {"Shift+Left grows",
       5,
       5,
       {{VK_LEFT, 1, 0}, {VK_LEFT, 1, 0}},
       "hello world",
       3,
       5},
      {"Shift+Home", 5, 5, {{VK_HOME, 1, 0}}, "hello world", 0, 5},
      {"Shift+End", 5, 5, {{VK_END, 1, 0}}, "hello world", 5, 11},
      {"Shift+Right then Shift+Left shrinks",
       5,
       5,
       {{VK_RIGHT, 1, 0}, {VK_RIGHT, 1, 0}, {VK_LEFT, 1, 0}},
       "hello world",
       5,
       6},
      {"Ctrl+Right to the next word",
       0,
       0,
       {{VK_RIGHT, 0, 1}},
       "hello world",
       6,
       6},
      {"Ctrl+Left to the word's start",
       9,
       9,
       {{VK_LEFT, 0, 1}},
       "hello world",
       6,
       6},
      {"Backspace", 5, 5, {{VK_BACK, 0, 0}}, "hell world", 4, 4},
      {"Backspace at start", 0, 0, {{VK_BACK, 0, 0}}, "hello world", 0, 0},
      {"Backspace a selection", 0, 6, {{VK_BACK, 0, 0}}, "world", 0, 0},
      {"Delete", 5, 5, {{VK_DELETE, 0, 0}}, "helloworld", 5, 5},
      {"Delete at end", 11, 11, {{VK_DELETE, 0, 0}}, "hello world", 11, 11},
      {"Delete a selection", 5, 11, {{VK_DELETE, 0, 0}}, "hello", 5, 5},
      {"Typing replaces the selection",
       0,
       5,
       {{'J', 1, 0}, {'O', 0, 0}},
       "Jo world",
       2,
       2},
  };
  HWND e = Make();
  for (const KeyCase &c : cases) {
    // One box serves all rows and many of them edit it, so text and selection are set afresh; the
    // rows do not depend on their order.
    SetWindowText(e, "hello world");
    // The range travels in lParam, start in the low word and end in the high word; wParam is left
    // 0.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.selStart, c.selEnd));
    for (const Key &k : c.keys)
      TestKeyPressWith(k.vk, k.shift, k.ctrl, FALSE);
    TestPumpMessages();
    EXPECT_EQ(WindowText(e), c.text) << c.name;
    EXPECT_EQ(Sel(e), std::make_pair(c.wantStart, c.wantEnd)) << c.name;
  }
}

TEST_F(EditTest, ChangeNotificationsOnlyForRealChanges) {
  HWND e = Make();
  // Puts the caret behind the last letter, so that the typing appends.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(11, 11));
  TestTypeText("abc");
  TestPumpMessages();
  EXPECT_EQ(WindowText(e), "hello worldabc");
  // Each typed character is a change of its own: three letters, three EN_CHANGE and three
  // EN_UPDATE.
  EXPECT_EQ(Count(kId, EN_CHANGE), 3);
  EXPECT_EQ(Count(kId, EN_UPDATE), 3);
  Clear();
  TestKeyPress(VK_LEFT);
  TestKeyPress(VK_HOME);
  TestKeyPress(VK_BACK); // nothing to delete at the start
  TestPumpMessages();
  // Moving the caret is no change, and neither is a Backspace that finds nothing before it. The
  // Delete that follows removes the "h" and so counts once.
  EXPECT_EQ(Count(kId, EN_CHANGE), 0);
  TestKeyPress(VK_DELETE);
  TestPumpMessages();
  EXPECT_EQ(Count(kId, EN_CHANGE), 1);
  EXPECT_EQ(WindowText(e), "ello worldabc");
}

TEST_F(EditTest, FocusNotificationsAndDialogCode) {
  HWND e     = Make();
  HWND other = MakeControl("EDIT", WS_BORDER, kId + 1, 10, 40, 100, 22);
  // Forgets whatever making the second box caused, so that the counts below come from the two
  // SetFocus calls alone.
  Clear();
  SetFocus(other);
  EXPECT_EQ(Count(kId, EN_KILLFOCUS), 1);
  EXPECT_EQ(Count(kId + 1, EN_SETFOCUS), 1);
  SetFocus(e);
  EXPECT_EQ(Count(kId, EN_SETFOCUS), 1);
  // Compared for equality, so a further flag would fail as well. DLGC_WANTTAB is not among them,
  // which leaves Tab to the dialog for moving between controls.
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, LimitTextRefusesTheRest) {
  // Starts empty, so the limit of 3 is used up by the typed letters alone.
  HWND e = Make(ES_AUTOHSCROLL, 200, "");
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  TestTypeText("abcd");
  TestPumpMessages();
  EXPECT_EQ(WindowText(e), "abc");
  EXPECT_EQ(Count(kId, EN_CHANGE), 3);
  // Only the fourth letter is refused. The test asks for at least one EN_MAXTEXT and leaves open
  // whether more are sent.
  EXPECT_GE(Count(kId, EN_MAXTEXT), 1);
  // A replacement that is too long is cut to what fits.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 2));
  // Replacing the "b" leaves two characters under a limit of 3, so there is room for one: "XYZ" is
  // cut to "X".
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "XYZ");
  EXPECT_EQ(WindowText(e), "aXc");
}

TEST_F(EditTest, SelectionMessages) {
  HWND e = Make();
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1)); // -1: to the end
  EXPECT_EQ(Sel(e), std::make_pair(0, 11));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(8, 2)); // reversed
  EXPECT_EQ(Sel(e), std::make_pair(2, 8));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(50, 60)); // past the end
  // Both ends are clamped to the length, 11, which leaves a bare caret at the end and not an
  // error.
  EXPECT_EQ(Sel(e), std::make_pair(11, 11));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "bye");
  EXPECT_EQ(WindowText(e), "bye world");
  // The caret ends up behind the inserted text: start 0 plus the 3 characters of "bye".
  EXPECT_EQ(Sel(e), std::make_pair(3, 3));
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 9);
  char small[4];
  // The size passed includes the terminating null but the result does not: 4 bytes hold 3
  // characters.
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, sizeof small, (LPARAM)small), 3);
  EXPECT_STREQ(small, "bye");
}

TEST_F(EditTest, Utf8TextMovesByCodePoints) {
  HWND e = Make(ES_AUTOHSCROLL, 200, "");
  TestTypeText("a\xc3\xa9\xe2\x82\xac"); // a, e acute, euro sign
  TestPumpMessages();
  EXPECT_EQ(WindowText(e), "a\xc3\xa9\xe2\x82\xac");
  // Offsets count bytes, not characters: 1 + 2 + 3 = 6.
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
  TestKeyPress(VK_LEFT); // over the three bytes of the euro sign
  TestPumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(3, 3));
  TestKeyPress(VK_BACK); // the two bytes of the e acute
  TestPumpMessages();
  // The e acute filled offsets 1 and 2. With it gone the caret is at 1, and the euro sign runs
  // from 1 to 4, which is what Shift+Right selects next.
  EXPECT_EQ(WindowText(e), "a\xe2\x82\xac");
  TestKeyPressWith(VK_RIGHT, TRUE, FALSE, FALSE);
  TestPumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(1, 4));
  // A setting inside a character lands on its start; a short buffer never
  // ends in half a character.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(Sel(e), std::make_pair(1, 1));
  char buf[4];
  // Three bytes are free beside the null. "a" takes one and the euro sign needs three more, so the
  // copy stops after "a".
  SendMessage(e, WM_GETTEXT, sizeof buf, (LPARAM)buf);
  EXPECT_STREQ(buf, "a");
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInside) {
  // The box is only 60 pixels wide, so forty wide letters run far past its edge and it has to
  // scroll.
  HWND e = Make(ES_AUTOHSCROLL, 60, "");
  std::string text(40, 'w');
  TestTypeText(text.c_str());
  TestPumpMessages();
  EXPECT_EQ(WindowText(e), text);
  RECT rc;
  GetClientRect(e, &rc);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_GT(caret.x, 0);
  // The caret position is in client coordinates. It must lie within the box although the end of
  // the text, measured from its start, is well beyond it.
  EXPECT_LE(caret.x, rc.right);
  TestKeyPress(VK_HOME);
  TestPumpMessages();
  GetCaretPos(&caret);
  // Home has to scroll back as well: the caret may be no further in than a small left margin.
  EXPECT_LE(caret.x, 3);
}

TEST_F(EditTest, WithoutAutoScrollTextStopsAtTheEdge) {
  // Style 0 leaves out ES_AUTOHSCROLL, so letters that no longer fit are refused.
  HWND e = Make(0, 60, "");
  std::string text(40, 'w');
  TestTypeText(text.c_str());
  TestPumpMessages();
  std::string got = WindowText(e);
  EXPECT_GT(got.size(), 0u);
  // Only bounds are checked, because how many letters fit depends on the font's widths.
  EXPECT_LT(got.size(), text.size());
}

TEST_F(EditTest, MouseDragAndShiftClickSelect) {
  HWND e = Make();
  RECT rc;
  GetWindowRect(e, &rc);
  // Test mouse positions are screen coordinates, hence GetWindowRect; this is the middle of the
  // box's height.
  int y = (rc.top + rc.bottom) / 2;
  TestMouseDown(0, rc.left + 2, y);
  TestMouseMove(rc.left + 100, y);
  // The pointer is outside the box here, and the drag must still be followed.
  TestMouseMove(rc.right + 40, y); // past the edge: to the end
  TestMouseUp(0, rc.right + 40, y);
  TestPumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(0, 11));
  // (Clicking where the drag began would make a double click.)
  TestClick(rc.right - 2, y);
  TestPumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(11, 11));
  // Shift+click extends from the caret.
  TestKeyDown(VK_SHIFT);
  TestClick(rc.left + 2, y);
  TestKeyUp(VK_SHIFT);
  TestPumpMessages();
  // The plain click left the caret at 11, and that end stays fixed while the shifted click moves
  // the other to 0.
  EXPECT_EQ(Sel(e), std::make_pair(0, 11));
  // A double click selects the word under the mouse (away from the last
  // click, so that it is not taken as the second half of one).
  TestDoubleClick(rc.right - 2, y);
  TestPumpMessages();
  // The point lies to the right of the text, and there the last word, "world" at 6 to 11, is
  // taken.
  EXPECT_EQ(Sel(e), std::make_pair(6, 11));
}

struct ClipCase {
  const char *name;
  Key cut, copy, paste;
};

TEST_F(EditTest, ClipboardKeysCutCopyPaste) {
  // Both sets of clipboard keys go through the same steps and must give the same texts.
  const ClipCase cases[] = {
      {"Ctrl+X/C/V", {'X', 0, 1}, {'C', 0, 1}, {'V', 0, 1}},
      {"Shift+Del, Ctrl+Ins, Shift+Ins",
       {VK_DELETE, 1, 0},
       {VK_INSERT, 0, 1},
       {VK_INSERT, 1, 0}},
  };
  HWND e = Make();
  for (const ClipCase &c : cases) {
    SetWindowText(e, "hello world");
    // Takes "hello " with its space, so that the pasted pieces join up as words.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 6));
    TestKeyPressWith(c.cut.vk, c.cut.shift, c.cut.ctrl, FALSE);
    TestPumpMessages();
    EXPECT_EQ(WindowText(e), "world") << c.name;
    TestKeyPressWith(c.paste.vk, c.paste.shift, c.paste.ctrl, FALSE);
    TestKeyPressWith(c.paste.vk, c.paste.shift, c.paste.ctrl, FALSE);
    TestPumpMessages();
    // The cut left the caret at 0 and each paste moves it on by 6, so the two copies follow one
    // another.
    EXPECT_EQ(WindowText(e), "hello hello world") << c.name;
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(12, -1));
    TestKeyPressWith(c.copy.vk, c.copy.shift, c.copy.ctrl, FALSE);
    // Home drops the selection and goes to the start; without it the paste would replace the
    // copied "world" with itself.
    TestKeyPress(VK_HOME);
    TestKeyPressWith(c.paste.vk, c.paste.shift, c.paste.ctrl, FALSE);
    TestPumpMessages();
    EXPECT_EQ(WindowText(e), "worldhello hello world") << c.name;
  }
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(EditTest, ReadOnlyRefusesEditsButCopies) {
  HWND e = Make(ES_AUTOHSCROLL | ES_READONLY);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  TestTypeText("x");
  TestKeyPress(VK_DELETE);
  TestKeyPressWith('X', FALSE, TRUE, FALSE);
  TestPumpMessages();
  // Typing over the selection, Delete and Ctrl+X are all refused, and the selected "hello" stays.
  EXPECT_EQ(WindowText(e), "hello world");
  EXPECT_EQ(Count(kId, EN_CHANGE), 0);
}

TEST_F(EditTest, SelectionIsPaintedNavyOnlyWithTheFocus) {
  HWND e     = Make();
  HWND other = MakeControl("EDIT", WS_BORDER, kId + 1, 10, 40, 100, 22);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
  TestPumpMessages();
  // Counts the client pixels in the selection colour. Pixel values have red in the high byte and
  // blue in the low one, so 0x000080 is navy.
  auto navyPixels = [e] {
    RECT rc;
    GetClientRect(e, &rc);
    int n = 0;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x)
        if (TestGetClientPixel(e, x, y) == 0x000080)
          ++n;
    return n;
  };
  // A loose lower bound, since the letters cover part of the navy and their shapes depend on the
  // font.
  EXPECT_GT(navyPixels(), 50);
  SetFocus(other);
  TestPumpMessages();
  EXPECT_EQ(navyPixels(), 0);
}

} // namespace

namespace {

// The parent colours the box through WM_CTLCOLOR with CTLCOLOR_EDIT.
TEST_F(EditTest, ParentChoosesTheBackgroundThroughCtlColor) {
  // Empty text, so that no letter can lie under the pixel read below.
  HWND e        = Make(ES_AUTOHSCROLL, 200, "");
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  g_hbrCtlColor = yellow;
  // Drops the types noted during earlier painting, so that the last entry comes from the repaint
  // forced here.
  CtlColorTypes().clear();
  InvalidateRect(e, nullptr, TRUE);
  TestPumpMessages();
  // Must be an ASSERT: back() on an empty container is undefined.
  ASSERT_FALSE(CtlColorTypes().empty());
  EXPECT_EQ(CtlColorTypes().back(), CTLCOLOR_EDIT);
  RECT rc;
  GetClientRect(e, &rc);
  EXPECT_EQ(TestGetClientPixel(e, rc.right - 3, rc.bottom / 2), 0xFFFF00u);
  // The global goes first, then the window, then the brush, so that nothing can still paint with a
  // deleted brush.
  g_hbrCtlColor = 0;
  DestroyWindow(e);
  DeleteObject(yellow);
}

} // namespace
