// about_test.cpp - the About box: where it opens, its red italic title,
// its etched frame, every way of closing it, and that repeated openings
// leave no font or pen behind.
#include "ui_fixture.h"

using namespace uitest;

namespace {

class AboutTest : public VestrolaTest {
protected:
  // Step: opens the box from the system menu's command.
  void OpenAbout() {
    Step([&] { PostMessage(hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0); });
  }
  // Inside a step: the open box, checked.
  HWND Box() {
    HWND hBox = ActiveBox();
    EXPECT_NE(hBox, hwndMain);
    EXPECT_EQ(WindowText(hBox), "About Vestrola");
    return hBox;
  }
};

TEST_F(AboutTest, OpensAtItsTemplatePlaceFromTheNormalWindow) {
  WriteSettings("[Settings]\nWindowPos=20,30\n");
  OpenAbout();
  Step([&] {
    HWND hBox = Box();
    EXPECT_FALSE(IsWindowEnabled(hwndMain));
    // 96, 64 dialog units of the box's own font from the owner's client
    // area.
    RECT du = {96, 64, 96, 64};
    MapDialogRect(hBox, &du);
    POINT origin = {0, 0};
    ClientToScreen(hwndMain, &origin);
    RECT rc = WindowRect(hBox);
    EXPECT_EQ(rc.left, origin.x + du.left);
    EXPECT_EQ(rc.top, origin.y + du.top);
    TestKeyPress(VK_RETURN);
  });
  Step([&] { EXPECT_TRUE(IsWindowEnabled(hwndMain)); });
  Run();
}

TEST_F(AboutTest, OpensCentredFromTheMinimizedWindow) {
  Step([&] { TestKeyPress(VK_ESCAPE); });
  // The icon's system menu, by keyboard: Alt+Space, then the About item.
  Step([&] {
    ASSERT_TRUE(IsIconic(hwndMain));
    TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE);
  });
  Step([&] { TestKeyPress('A'); });
  Step([&] {
    // Centred after the box has its size: exact.
    RECT rc = WindowRect(Box());
    EXPECT_EQ(rc.left, (640 - (rc.right - rc.left)) >> 1);
    EXPECT_EQ(rc.top, (480 - (rc.bottom - rc.top)) >> 1);
    TestKeyPress(VK_ESCAPE);
  });
  Step([&] { EXPECT_TRUE(IsIconic(hwndMain)); });
  Run();
}

TEST_F(AboutTest, OpensFromTheSystemMenuByKeyboard) {
  Step([&] { TestKeyPressWith(VK_SPACE, FALSE, FALSE, TRUE); });
  Step([&] { TestKeyPress('A'); });
  Step([&] {
    Box();
    TestKeyPress(VK_RETURN);
  });
  Step([&] { EXPECT_EQ(ActiveBox(), hwndMain); });
  Run();
}

TEST_F(AboutTest, TitleIsRedItalicArialThreeTimesTheDialogFont) {
  OpenAbout();
  Step([&] {
    HWND hBox   = Box();
    HWND hTitle = GetDlgItem(hBox, IDC_ABOUTTITLE);
    ASSERT_NE(hTitle, 0);
    EXPECT_EQ(WindowText(hTitle), "Vestrola");

    LOGFONT lfDialog = {}, lfTitle = {};
    HFONT hfDialog = (HFONT)SendMessage(hBox, WM_GETFONT, 0, 0);
    HFONT hfTitle  = (HFONT)SendMessage(hTitle, WM_GETFONT, 0, 0);
    ASSERT_NE(hfTitle, 0);
    EXPECT_EQ(hfTitle, g_hAboutFont);
    ASSERT_TRUE(GetObject(hfDialog, sizeof lfDialog, &lfDialog));
    ASSERT_TRUE(GetObject(hfTitle, sizeof lfTitle, &lfTitle));
    EXPECT_STREQ(lfTitle.lfFaceName, "Arial");
    EXPECT_EQ(lfTitle.lfItalic, 1);
    EXPECT_EQ(lfTitle.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lfTitle.lfHeight, lfDialog.lfHeight * 3);
    EXPECT_EQ(lfTitle.lfWidth, lfDialog.lfWidth * 3);
    EXPECT_EQ(lfTitle.lfWeight, lfDialog.lfWeight);

    // Red letters on light grey; the credit lines keep the dialog font.
    RECT rc;
    GetClientRect(hTitle, &rc);
    int red = 0, grey = 0;
    for (int y = 0; y < rc.bottom; y++)
      for (int x = 0; x < rc.right; x++) {
        DWORD p = TestGetClientPixel(hTitle, x, y);
        red += p == 0xFF0000;
        grey += p == 0xC0C0C0;
      }
    EXPECT_GT(red, 100) << "large red letters";
    EXPECT_GT(grey, red) << "on light grey";
    for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != hTitle) {
        EXPECT_EQ((HFONT)SendMessage(h, WM_GETFONT, 0, 0), hfDialog)
            << WindowText(h);
      }
    }
    TestKeyPress(VK_RETURN);
  });
  Run();
}

TEST_F(AboutTest, EtchedFrameIsGreyWithWhiteOnePixelRightAndDown) {
  OpenAbout();
  Step([&] {
    HWND hBox = Box();
    EXPECT_EQ(GetDlgItem(hBox, IDC_ABOUTFRAME), 0) << "placeholder remains";
    const RECT &f = g_rcAboutFrame;
    EXPECT_GT(f.right - f.left, 100);
    auto px = [&](int x, int y) { return TestGetClientPixel(hBox, x, y); };
    // The white outline, drawn second, covers the grey one where they
    // cross: the grey right edge at row top + 1, the grey bottom edge at
    // column left + 1.
    const int l = f.left, t = f.top, r = f.right, b = f.bottom;
    EXPECT_EQ(px(l, t), 0x808080u);
    EXPECT_EQ(px(l + 1, t + 1), 0xFFFFFFu);
    EXPECT_EQ(px(r - 1, b - 1), 0x808080u);
    EXPECT_EQ(px(r, b), 0xFFFFFFu);
    EXPECT_EQ(px(r - 1, t + 1), 0xFFFFFFu);
    for (int x = l + 2; x < r - 1; x += 9) {
      EXPECT_EQ(px(x, t), 0x808080u) << x;
      EXPECT_EQ(px(x, t + 1), 0xFFFFFFu) << x;
      EXPECT_EQ(px(x, b - 1), 0x808080u) << x;
      EXPECT_EQ(px(x, b), 0xFFFFFFu) << x;
    }
    for (int y = t + 2; y < b - 1; y += 9) {
      EXPECT_EQ(px(l, y), 0x808080u) << y;
      EXPECT_EQ(px(l + 1, y), 0xFFFFFFu) << y;
      EXPECT_EQ(px(r - 1, y), 0x808080u) << y;
      EXPECT_EQ(px(r, y), 0xFFFFFFu) << y;
    }
    // Light grey outside and inside the lines.
    EXPECT_EQ(px(l - 1, t - 1), 0xC0C0C0u);
    EXPECT_EQ(px(l + 3, b - 3), 0xC0C0C0u);
    TestKeyPress(VK_RETURN);
  });
  Run();
}

// Every way of closing the box; the main window keeps its state.
enum Closer { kClickOk, kEnter, kEscape, kAltF4, kSysClose };

class AboutCloseTest : public AboutTest,
                       public ::testing::WithParamInterface<Closer> {};

TEST_P(AboutCloseTest, ClosesAndLeavesTheMainWindowAlone) {
  WriteSettings("[Settings]\nOutputSize=1\n");
  OpenAbout();
  Step([&] {
    HWND hBox = Box();
    switch (GetParam()) {
    case kClickOk:
      ClickControl(hBox, IDOK);
      break;
    case kEnter:
      TestKeyPress(VK_RETURN);
      break;
    case kEscape:
      TestKeyPress(VK_ESCAPE);
      break;
    case kAltF4:
      TestKeyPressWith(VK_F4, FALSE, FALSE, TRUE);
      break;
    case kSysClose:
      PostMessage(hBox, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
  });
  Step([&] {
    EXPECT_EQ(ActiveBox(), hwndMain);
    EXPECT_TRUE(IsWindowEnabled(hwndMain));
    EXPECT_FALSE(IsIconic(hwndMain));
    EXPECT_EQ(g_nOutputSize, 1);
  });
  Run();
  EXPECT_EQ(IniValue(ReadSettings(), "OutputSize"), "1");
}

std::string CloserName(const ::testing::TestParamInfo<Closer> &info) {
  static const char *const names[] = {"ClickOk", "Enter", "Escape", "AltF4",
                                      "SysClose"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(About, AboutCloseTest,
                         ::testing::Values(kClickOk, kEnter, kEscape, kAltF4,
                                           kSysClose),
                         CloserName);

TEST_F(AboutTest, FiftyOpeningsLeaveNoFontOrPen) {
  TESTCOUNTS before = {};
  Step([&] { TestGetCounts(&before); });
  for (int i = 0; i < 50; i++) {
    OpenAbout();
    Step([&] {
      Box();
      TestKeyPress(VK_ESCAPE);
    });
  }
  Step([&] {
    TESTCOUNTS after = {};
    TestGetCounts(&after);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.pens, before.pens);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.windows, before.windows);
  });
  Run();
}

} // namespace
