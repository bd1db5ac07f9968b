// behaviour_test.cpp - the main window as a user meets it: long file
// names in the label, the hourglass on the screen while a file loads,
// the icon restored by Enter and by a double click, the output size
// chosen by the arrows, and the About box kept on the screen.
#include "ui_fixture.h"

using namespace uitest;

namespace {

class BehaviourTest : public VestrolaTest {
protected:
  // The label's text width in its own font, and the room it has.
  void Measure(int *text, int *room) {
    HWND label = GetDlgItem(hwndMain, IDC_BITMAPNAME);
    RECT rc;
    GetClientRect(label, &rc);
    *room   = rc.right;
    HDC hdc = GetDC(label);
    HGDIOBJ old =
        SelectObject(hdc, (HFONT)SendMessage(label, WM_GETFONT, 0, 0));
    std::string t = Label();
    *text         = (int)LOWORD(GetTextExtent(hdc, t.c_str(), (int)t.size()));
    SelectObject(hdc, old);
    ReleaseDC(label, hdc);
  }
};

bool EndsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() &&
         s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every byte sequence is whole UTF-8.
bool WholeUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    size_t n        = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    if (i + n > s.size())
      return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}

#define CJK_PART                                                               \
  "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE9\x95\xB7\xE3\x81\x84"   \
  "\xE3"                                                                       \
  "\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D\xE3\x81\xAE\xE3"   \
  "\x83"                                                                       \
  "\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99\xE5\x86\x99\xE7\x9C"   \
  "\x9F"
const char kCjkName[] = CJK_PART CJK_PART CJK_PART ".bmp";

struct LongNameCase {
  const char *name;
  int width, height;
  const char *start; // what the shortened label begins with
  const char *end;   // and ends with: the extension and the size
};

// A name too long for the label loses its middle to "...": the extension
// and the size stay whole, and the text fits the label's one line.
TEST_F(BehaviourTest, LongNamesKeepTheSizeInView) {
  const LongNameCase cases[] = {
      {"huge6000x4000-holiday-pictures-from-the-summer.bmp", 6000, 4, "huge",
       "er.bmp (6000 x 4)"},
      {"averylongnamewithoutanyextensionatallreally", 3, 2, "avery",
       "y (3 x 2)"},
      // Fifty-four CJK characters: "Japanese long file name test photo",
      // three times over.
      {kCjkName, 2, 2, "\xE6\x97\xA5", "\xE7\x9C\x9F.bmp (2 x 2)"},
  };
  for (const LongNameCase &c : cases) {
    WriteFileBytes(Path(c.name),
                   EncodeBmp(SolidBitmap(c.width, c.height, 0x808080)));
    Load(Path(c.name));
    Step([&, c] {
      SCOPED_TRACE(c.name);
      std::string label = Label();
      EXPECT_NE(label.find("..."), std::string::npos) << label;
      EXPECT_EQ(label.rfind(c.start, 0), 0u) << label;
      EXPECT_TRUE(EndsWith(label, c.end)) << label;
      EXPECT_TRUE(WholeUtf8(label)) << label;
      int text, room;
      Measure(&text, &room);
      EXPECT_LE(text, room) << label;
      // Shortened no further than needed: the room is mostly used.
      EXPECT_GT(text, room * 3 / 4) << label;
    });
  }
  // A name that fits is shown as it is.
  WriteFileBytes(Path("ARCHES.BMP"), EncodeBmp(SolidBitmap(64, 48, 0x336699)));
  Load(Path("ARCHES.BMP"));
  Step([&] { EXPECT_EQ(Label(), "ARCHES.BMP (64 x 48)"); });
  Run();
}

// The hourglass reaches the screen at once: the reader's warning box for
// a file that ends early comes up inside the load, under the hourglass,
// and the arrow is back when the load is over.
TEST_F(BehaviourTest, HourglassShowsOnTheScreenWhileLoading) {
  std::string bytes = EncodeBmp(SolidBitmap(16, 16, 0x123456));
  bytes.resize(bytes.size() - 100);
  WriteFileBytes(Path("short.bmp"), bytes);
  Step([&] { EXPECT_STREQ(TestGetScreenCursor(), "arrow"); });
  Load(Path("short.bmp"));
  Step([&] {
    ASSERT_NE(ActiveBox(), hwndMain);
    EXPECT_EQ(WindowText(ActiveBox()), "Warning");
    EXPECT_STREQ(TestGetScreenCursor(), "wait");
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    EXPECT_EQ(ActiveBox(), hwndMain);
    EXPECT_STREQ(TestGetScreenCursor(), "arrow");
  });
  Run();
}

// Esc makes the window its icon; Enter on the active icon and a double
// click on it each bring the window back where it stood, and neither
// reaches "Select Bitmap".
TEST_F(BehaviourTest, IconRestoresByEnterAndDoubleClick) {
  RECT before{};
  Step([&] {
    before = WindowRect(hwndMain);
    TestKeyPress(VK_ESCAPE);
  });
  Step([&] {
    ASSERT_TRUE(IsIconic(hwndMain));
    EXPECT_EQ(GetActiveWindow(), hwndMain);
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    EXPECT_FALSE(IsIconic(hwndMain));
    EXPECT_EQ(ActiveBox(), hwndMain) << "no Open dialog";
    RECT now = WindowRect(hwndMain);
    EXPECT_EQ(now.left, before.left);
    EXPECT_EQ(now.top, before.top);
    TestKeyPress(VK_ESCAPE);
  });
  Step([&] {
    ASSERT_TRUE(IsIconic(hwndMain));
    RECT icon = WindowRect(hwndMain);
    TestDoubleClick(icon.left + 16, icon.top + 16);
  });
  Step([&] {
    EXPECT_FALSE(IsIconic(hwndMain));
    EXPECT_EQ(ActiveBox(), hwndMain);
    EXPECT_EQ(WindowRect(hwndMain).left, before.left);
  });
  Run();
}

// The control that had the focus has it again when the window comes back
// from its icon, whether by Enter or by the system menu's Restore.
TEST_F(BehaviourTest, FocusReturnsToItsControlAfterTheIcon) {
  for (int via : {0, 1}) {
    Step([&] { ClickControl(hwndMain, IDC_RES800); });
    Step([&] {
      ASSERT_EQ(GetFocus(), GetDlgItem(hwndMain, IDC_RES800));
      TestKeyPress(VK_ESCAPE);
    });
    Step([&, via] {
      ASSERT_TRUE(IsIconic(hwndMain));
      if (via == 0)
        TestKeyPress(VK_RETURN);
      else
        SendMessage(hwndMain, WM_SYSCOMMAND, SC_RESTORE, 0);
    });
    Step([&, via] {
      SCOPED_TRACE(via == 0 ? "Enter" : "Restore");
      EXPECT_FALSE(IsIconic(hwndMain));
      EXPECT_EQ(GetFocus(), GetDlgItem(hwndMain, IDC_RES800));
    });
  }
  Run();
}

// After a click into the output-size group the arrows change the choice;
// Tab still goes to the push buttons only, and the choice is saved.
TEST_F(BehaviourTest, ArrowsChangeTheOutputSize) {
  WriteSettings("[Settings]\nOutputSize=4\n");
  Step([&] { ClickControl(hwndMain, IDC_RES800); });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 1);
    TestKeyPress(VK_DOWN);
  });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 2);
    EXPECT_EQ(IsDlgButtonChecked(hwndMain, IDC_RES1024), 1u);
    EXPECT_EQ(IsDlgButtonChecked(hwndMain, IDC_RES800), 0u);
    TestKeyPress(VK_UP);
    TestKeyPress(VK_UP);
  });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(hwndMain, IDC_RES640));
    TestKeyPress(VK_TAB);
  });
  Step([&] {
    EXPECT_EQ(GetFocus(), GetDlgItem(hwndMain, IDC_SELECTBITMAP));
    EXPECT_EQ(g_nOutputSize, 0);
  });
  Run();
  EXPECT_EQ(IniValue(ReadSettings(), "OutputSize"), "0");
}

// From a main window standing low and right on the 640 x 480 screen, the
// About box opens whole on the screen, its OK button too, moved no more
// than needed.
TEST_F(BehaviourTest, AboutBoxStaysOnTheScreen) {
  WriteSettings("[Settings]\nWindowPos=330,230\n");
  Step([&] { PostMessage(hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0); });
  Step([&] {
    HWND hBox = ActiveBox();
    ASSERT_NE(hBox, hwndMain);
    EXPECT_EQ(WindowText(hBox), "About Vestrola");
    RECT rc = WindowRect(hBox);
    EXPECT_EQ(rc.right, 640);
    EXPECT_EQ(rc.bottom, 480);
    RECT ok = WindowRect(GetDlgItem(hBox, IDOK));
    EXPECT_GE(ok.left, 0);
    EXPECT_LE(ok.right, 640);
    EXPECT_LE(ok.bottom, 480);
    TestKeyPress(VK_RETURN);
  });
  Run();
}

} // namespace
