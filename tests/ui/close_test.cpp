// close_test.cpp - the window manager's close request (its close button)
// while a modal box runs: the main window is disabled and stays, the box
// ends as usual, and the request works again afterwards. And the "Screen
// Size" entry on a magnified display.
#include "ui_fixture.h"

#include <cstdlib>

using namespace uitest;

namespace {

struct BoxCase {
  const char *name;
  const char *caption; // of the box that must be up
  const char *file;    // written for Open to load first ("": none)
  bool loadFirst;      // the file is loaded before the box opens
  int openId;          // control that opens the box; 0: About
  const char *typed;   // typed into the box before the request ("": none)
  int closeKey;        // ends the box after the request
};

void PrintTo(const BoxCase &c, std::ostream *os) {
  *os << c.name;
}

class CloseWhileModal : public VestrolaTest,
                        public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CloseWhileModal, MainWindowOutlivesTheBox) {
  const BoxCase &c = GetParam();
  std::string good = EncodeBmp(SolidBitmap(16, 16, 0x123456));
  if (std::string(c.file) == "short.bmp")
    WriteFileBytes(Path(c.file), good.substr(0, good.size() - 100));
  else if (std::string(c.file) == "bad.bmp")
    WriteFileBytes(Path(c.file), "BMxx");
  else if (*c.file)
    WriteFileBytes(Path(c.file), good);
  TESTCOUNTS before = {};
  if (c.loadFirst) {
    Step([&] { ClickControl(hwndMain, IDC_SELECTBITMAP); });
    ChooseFile(Path(c.file));
  }
  Step([&] {
    TestGetCounts(&before);
    if (c.openId)
      ClickControl(hwndMain, c.openId);
    else
      PostMessage(hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0);
  });
  if (*c.typed)
    Step([&] {
      TestTypeText(Path(c.typed).c_str());
      TestKeyPress(VK_RETURN);
    });
  Step([&] {
    HWND hBox = ActiveBox();
    ASSERT_NE(hBox, hwndMain) << "no box is open";
    EXPECT_EQ(WindowText(hBox), c.caption);
    ASSERT_FALSE(IsWindowEnabled(hwndMain));
    TestCloseRequest(hwndMain);
  });
  Step([&] {
    ASSERT_TRUE(IsWindow(hwndMain));
    EXPECT_EQ(WindowText(ActiveBox()), c.caption) << "the box is gone";
    TestKeyPress(c.closeKey);
  });
  Step([&] {
    ASSERT_TRUE(IsWindow(hwndMain));
    EXPECT_EQ(ActiveBox(), hwndMain);
    EXPECT_TRUE(IsWindowEnabled(hwndMain));
    if (std::string(c.caption) == "Warning") {
      // The picture went into the live window.
      EXPECT_EQ(g_bImageLoaded, 1);
      EXPECT_EQ(WindowText(GetDlgItem(hwndMain, IDC_BITMAPNAME)),
                "short.bmp (16 x 16)");
    }
    TESTCOUNTS after = {};
    TestGetCounts(&after);
    EXPECT_EQ(after.windows, before.windows) << "a window was left or lost";
    // Enabled again, the main window takes the request and ends.
    TestCloseRequest(hwndMain);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(IsWindow(hwndMain));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CloseWhileModal,
    ::testing::Values(
        BoxCase{"About", "About Vestrola", "", false, 0, "", VK_RETURN},
        BoxCase{"Open", "Open", "", false, IDC_SELECTBITMAP, "", VK_ESCAPE},
        BoxCase{"SaveAs", "Save As", "in.bmp", true, IDC_SHRINKEXPAND, "",
                VK_ESCAPE},
        BoxCase{"Warning", "Warning", "short.bmp", false, IDC_SELECTBITMAP,
                "short.bmp", VK_RETURN},
        BoxCase{"ErrorBox", "Error", "bad.bmp", false, IDC_SELECTBITMAP,
                "bad.bmp", VK_RETURN}),
    [](const ::testing::TestParamInfo<BoxCase> &i) { return i.param.name; });

// On a display that shows every pixel twice, "Screen Size" still makes a
// copy of the screen's real size, not of its logical half.
class ScaledScreenTest : public VestrolaTest {
protected:
  void SetUp() override {
    setenv("WIN16_SCALE", "2", 1);
    VestrolaTest::SetUp();
  }
};

TEST_F(ScaledScreenTest, ScreenSizeIsTheRealScreen) {
  std::string in = tempDir + "/in.bmp", out = tempDir + "/out.bmp";
  WriteFileBytes(in, EncodeBmp(SolidBitmap(2, 2, 0x808080)));
  Step([&] {
    TestSetScreenSize(1280, 960);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    ClickControl(hwndMain, IDC_SELECTBITMAP);
  });
  ChooseFile(in);
  Step([&] {
    ClickControl(hwndMain, IDC_RESSCREEN);
    EXPECT_EQ(IsDlgButtonChecked(hwndMain, IDC_RESSCREEN), 1u);
    ClickControl(hwndMain, IDC_SHRINKEXPAND);
  });
  ChooseFile(out);
  Step([&] {
    int32_t cx = 0, cy = 0;
    BmpSize(ReadFileBytes(out), &cx, &cy);
    EXPECT_EQ(cx, 1280);
    EXPECT_EQ(cy, 960);
  });
  Run();
}

} // namespace
