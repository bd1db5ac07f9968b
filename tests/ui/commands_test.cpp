// commands_test.cpp - "Select Bitmap" and "Shrink/Expand" driven through
// the real Open and Save As dialogs: the label, the button, the error and
// warning boxes, and the files that the conversion writes.
#include "resident.h"
#include "ui_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uitest;

namespace {

class CommandsTest : public VestrolaTest {
protected:
  // Steps: "Shrink/Expand", then the output path.
  void Convert(const std::string &path) {
    Step([&] { ClickControl(hwndMain, IDC_SHRINKEXPAND); });
    ChooseFile(path);
  }
  // Step: checks that a box with this caption, owned by the main window,
  // is up, and closes it with Enter.
  void ExpectBox(const char *caption) {
    Step([this, caption] {
      HWND hBox = ActiveBox();
      ASSERT_NE(hBox, hwndMain) << "no box is open";
      EXPECT_EQ(WindowText(hBox), caption);
      EXPECT_EQ(GetWindow(hBox, GW_OWNER), hwndMain);
      EXPECT_FALSE(IsWindowEnabled(hwndMain));
      TestKeyPress(VK_RETURN);
    });
  }
  void ExpectNoBox() {
    Step([this] { EXPECT_EQ(ActiveBox(), hwndMain); });
  }
};

// Only '/' separates folders: a colon or a backslash is part of a name.
TEST(FileNamePartTest, KeepsTheNameAndExtensionAsWritten) {
  const struct {
    const char *path, *name;
  } cases[] = {
      {"/home/u/pics/arches.bmp", "arches.bmp"},
      {"/home/u/my.pics/PICTURE", "PICTURE"},
      {"/tmp/two.dots.bmp", "two.dots.bmp"},
      {"a:holiday.bmp", "a:holiday.bmp"},
      {"/tmp/a:holiday.bmp", "a:holiday.bmp"},
      {"2024\\report.bmp", "2024\\report.bmp"},
      {"C:\\PICS\\ARCHES.BMP", "C:\\PICS\\ARCHES.BMP"},
      {"mixed/sep\\last.bmp", "sep\\last.bmp"},
      {"/tmp/trailing/", ""},
      {"plain.bmp", "plain.bmp"},
      {"x", "x"},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
}

TEST_F(CommandsTest, LoadingLabelsTheFileWithItsSize) {
  TestBitmap bmp = SolidBitmap(640, 480, 0x336699);
  WriteFileBytes(Path("ARCHES.BMP"), EncodeBmp(bmp));

  Load(Path("ARCHES.BMP"));
  ExpectNoBox();
  Step([&] {
    EXPECT_EQ(Label(), "ARCHES.BMP (640 x 480)");
    EXPECT_TRUE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 1);
  });
  Run();
}

// A colon or a backslash in a loaded file's name stays in its label.
TEST_F(CommandsTest, ColonsAndBackslashesStayInTheLabel) {
  for (const char *name : {"a:holiday.bmp", "2024\\report.bmp"}) {
    WriteFileBytes(Path(name), EncodeBmp(SolidBitmap(4, 2, 0x336699)));
    Load(Path(name));
    ExpectNoBox();
    Step([this, name] {
      EXPECT_EQ(Label(), std::string(name) + " (4 x 2)") << name;
    });
  }
  Run();
}

TEST_F(CommandsTest, NameWithoutExtensionShowsJustTheName) {
  WriteFileBytes(Path("PICTURE"), EncodeBmp(SolidBitmap(3, 2, 0xFF0000)));
  Load(Path("PICTURE"));
  Step([&] { EXPECT_EQ(Label(), "PICTURE (3 x 2)"); });
  Run();
}

TEST_F(CommandsTest, CancelKeepsTheLoadedImage) {
  WriteFileBytes(Path("a.bmp"), EncodeBmp(SolidBitmap(5, 7, 0x00FF00)));
  Load(Path("a.bmp"));
  Step([&] { ClickControl(hwndMain, IDC_SELECTBITMAP); });
  CancelDialog();
  Step([&] {
    EXPECT_EQ(Label(), "a.bmp (5 x 7)");
    EXPECT_TRUE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 1);
    EXPECT_EQ(
        TestGetClientPixel(hwndMain, g_rcImage.left + 2, g_rcImage.top + 2),
        0x00FF00u);
  });
  Run();
}

TEST_F(CommandsTest, FailedLoadAfterAGoodOneClearsEverything) {
  WriteFileBytes(Path("good.bmp"), EncodeBmp(SolidBitmap(4, 4, 0x0000FF)));
  WriteFileBytes(Path("bad.bmp"), "this is not a bitmap at all");
  TESTCOUNTS before = {};

  Step([&] { TestGetCounts(&before); });
  Load(Path("good.bmp"));
  Step([&] {
    EXPECT_EQ(TestGetClientPixel(hwndMain, g_rcImage.left, g_rcImage.top),
              0x0000FFu);
  });
  Load(Path("bad.bmp"));
  Step([&] {
    // The old image went before the attempt: the preview behind the box
    // paints an empty frame.
    EXPECT_EQ(g_bImageLoaded, 0);
  });
  ExpectBox("Error");
  Step([&] {
    EXPECT_EQ(Label(), "");
    EXPECT_FALSE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 0);
    EXPECT_EQ(TestGetClientPixel(hwndMain, g_rcImage.left, g_rcImage.top),
              0xC0C0C0u);
    EXPECT_EQ(TestGetClientPixel(hwndMain,
                                 (g_rcImage.left + g_rcImage.right) / 2,
                                 (g_rcImage.top + g_rcImage.bottom) / 2),
              0xC0C0C0u);
    // Nothing of either image is left.
    TESTCOUNTS after = {};
    TestGetCounts(&after);
    EXPECT_EQ(after.globalBlocks, before.globalBlocks);
    EXPECT_EQ(after.palettes, before.palettes);
    EXPECT_EQ(after.openFiles, 0);
  });
  Run();
}

TEST_F(CommandsTest, ErrorBoxShowsTheReaderCodesText) {
  WriteFileBytes(Path("bad.bmp"), "BMxx");
  Step([&] { ClickControl(hwndMain, IDC_SELECTBITMAP); });
  ChooseFile(Path("bad.bmp"));
  Step([&] {
    HWND hBox = ActiveBox();
    ASSERT_NE(hBox, hwndMain);
    // The box's text is one of its children.
    bool found = false;
    for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      found = found || WindowText(h) == g_szErrorText[DIB_ERR_EOF];
    EXPECT_TRUE(found) << "no \"" << g_szErrorText[DIB_ERR_EOF] << "\"";
    TestKeyPress(VK_RETURN);
  });
  Run();
}

// A 54-byte file whose header promises 21844 x 32767 pixels at 24 bits
// (2 GB) loads after the warning, is shown and labelled, and all of it
// costs the window a few megabytes: measured in a child process.
TEST_F(CommandsTest, HugeHeaderWithoutPixelsCostsLittleMemory) {
  std::string bytes = EncodeBmp(SolidBitmap(1, 1, 0));
  bytes.resize(54);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
      bytes[at + size_t(i)] = char(v >> (8 * i));
  };
  put32(18, 21844);
  put32(22, 32767);
  bytes[28] = 24;
  bytes[29] = 0;
  put32(10, 54);
  WriteFileBytes(Path("big.bmp"), bytes);
  Load(Path("big.bmp"));
  ExpectBox("Warning");
  Step([&] {
    EXPECT_EQ(Label(), "big.bmp (21844 x 32767)");
    EXPECT_EQ(g_bImageLoaded, 1);
    UpdateWindow(hwndMain); // the preview is drawn from the block
  });
  ExpectChildHoldsLittle(64 * 1024, [&] {
    Run();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

TEST_F(CommandsTest, PixelDataEndingEarlyLoadsAfterTheWarning) {
  std::string bytes = EncodeBmp(SolidBitmap(16, 16, 0x123456));
  bytes.resize(bytes.size() - 100);
  WriteFileBytes(Path("short.bmp"), bytes);
  Load(Path("short.bmp"));
  ExpectBox("Warning");
  Step([&] {
    EXPECT_EQ(Label(), "short.bmp (16 x 16)");
    EXPECT_TRUE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 1);
  });
  ExpectNoBox();
  Run();
}

TEST_F(CommandsTest, ConversionWritesWhatTheEngineWrites) {
  TestBitmap bmp;
  bmp.width    = 5;
  bmp.height   = 3;
  bmp.bitCount = 8;
  for (int i = 0; i < 256; i++)
    bmp.colors.push_back(uint32_t(i * 0x010203) & 0xFFFFFF);
  for (int i = 0; i < 15; i++)
    bmp.pixels.push_back(uint32_t(i * 17));
  WriteFileBytes(Path("in.bmp"), EncodeBmp(bmp));

  Load(Path("in.bmp"));
  Step([&] { ClickControl(hwndMain, IDC_RES800); });
  Convert(Path("OUT"));
  ExpectNoBox();
  Step([&] {
    ASSERT_EQ(
        WriteScaledDIBFile(Path("reference.bmp").c_str(), &g_Image, 800, 600),
        DIB_OK);
    std::string out       = ReadFileBytes(Path("OUT"));
    std::string reference = ReadFileBytes(Path("reference.bmp"));
    int32_t cx, cy;
    BmpSize(out, &cx, &cy);
    EXPECT_EQ(cx, 800);
    EXPECT_EQ(cy, 600);
    EXPECT_TRUE(out == reference) << "the copy differs from the engine's";
    EXPECT_FALSE(FileExists(Path("OUT.BMP"))) << "no extension is added";
    // The image, label and button stay.
    EXPECT_EQ(Label(), "in.bmp (5 x 3)");
    EXPECT_TRUE(ShrinkEnabled());
  });
  Run();
}

TEST_F(CommandsTest, ScreenSizeFollowsTheScreenBetweenConversions) {
  WriteFileBytes(Path("in.bmp"), EncodeBmp(SolidBitmap(2, 2, 0x808080)));
  Load(Path("in.bmp"));
  Step([&] {
    ClickControl(hwndMain, IDC_RESSCREEN);
    TestSetScreenSize(1024, 768);
  });
  Convert(Path("first.bmp"));
  Step([&] { TestSetScreenSize(800, 600); });
  Convert(Path("second.bmp"));
  Step([&] {
    int32_t cx, cy;
    BmpSize(ReadFileBytes(Path("first.bmp")), &cx, &cy);
    EXPECT_EQ(cx, 1024);
    EXPECT_EQ(cy, 768);
    BmpSize(ReadFileBytes(Path("second.bmp")), &cx, &cy);
    EXPECT_EQ(cx, 800);
    EXPECT_EQ(cy, 600);
  });
  Run();
}

TEST_F(CommandsTest, FixedSizesGiveTheirTableEntry) {
  WriteFileBytes(Path("in.bmp"), EncodeBmp(SolidBitmap(3, 3, 0x0000FF)));
  Load(Path("in.bmp"));
  const int ids[]          = {IDC_RES640, IDC_RES800, IDC_RES1024, IDC_RES1280};
  const int32_t sizes[][2] = {
      {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (int i = 0; i < 4; i++) {
    Step([&, i] { ClickControl(hwndMain, ids[i]); });
    Convert(Path("out" + std::to_string(i)));
  }
  Step([&] {
    for (int i = 0; i < 4; i++) {
      int32_t cx, cy;
      BmpSize(ReadFileBytes(Path("out" + std::to_string(i))), &cx, &cy);
      EXPECT_EQ(cx, sizes[i][0]) << i;
      EXPECT_EQ(cy, sizes[i][1]) << i;
    }
  });
  Run();
}

TEST_F(CommandsTest, FailedConversionKeepsTheImage) {
  WriteFileBytes(Path("in.bmp"), EncodeBmp(SolidBitmap(6, 6, 0xABCDEF)));
  Load(Path("in.bmp"));
  Step([&] { ClickControl(hwndMain, IDC_RES640); });
  Step([&] { ClickControl(hwndMain, IDC_SHRINKEXPAND); });
  Step([&] {
    TestFailWrite(1, 0xFFFF);
    TestTypeText(Path("out.bmp").c_str());
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    HWND hBox = ActiveBox();
    ASSERT_NE(hBox, hwndMain);
    EXPECT_EQ(WindowText(hBox), "Error");
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    TestClearFaults();
    EXPECT_EQ(g_bImageLoaded, 1);
    EXPECT_EQ(Label(), "in.bmp (6 x 6)");
    EXPECT_TRUE(ShrinkEnabled());
  });
  // The user can try again.
  Convert(Path("again.bmp"));
  Step([&] {
    int32_t cx, cy;
    BmpSize(ReadFileBytes(Path("again.bmp")), &cx, &cy);
    EXPECT_EQ(cx, 640);
    EXPECT_EQ(cy, 480);
  });
  Run();
}

TEST_F(CommandsTest, CancelledSaveWritesNothing) {
  WriteFileBytes(Path("in.bmp"), EncodeBmp(SolidBitmap(2, 2, 0x000000)));
  Load(Path("in.bmp"));
  Step([&] { ClickControl(hwndMain, IDC_SHRINKEXPAND); });
  CancelDialog();
  Step([&] {
    EXPECT_EQ(ActiveBox(), hwndMain);
    EXPECT_TRUE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 1);
  });
  Run();
}

// Saving onto an existing file, the loaded picture itself here, asks
// first; Enter answers No and leaves the Save As dialog open.
TEST_F(CommandsTest, SaveAsAsksBeforeReplacingAFile) {
  const std::string source = EncodeBmp(SolidBitmap(2, 2, 0x123456));
  WriteFileBytes(Path("in.bmp"), source);
  Load(Path("in.bmp"));
  Convert(Path("in.bmp"));
  Step([&] {
    HWND hBox = ActiveBox();
    ASSERT_NE(hBox, hwndMain);
    std::string text = WindowText(GetWindow(hBox, GW_CHILD));
    EXPECT_NE(text.find(Path("in.bmp")), std::string::npos) << text;
    EXPECT_NE(text.find("Replace existing file?"), std::string::npos);
    TestKeyPress(VK_RETURN); // No
  });
  Step([&] {
    HWND hDlg = ActiveBox();
    EXPECT_EQ(WindowText(hDlg), "Save As") << "the dialog stays open";
    EXPECT_EQ(ReadFileBytes(Path("in.bmp")), source);
    TestTypeText(Path("in.bmp").c_str());
    TestKeyPress(VK_RETURN);
  });
  Step([] { TestKeyPress('Y'); });
  Step([&] {
    EXPECT_EQ(ActiveBox(), hwndMain);
    int32_t cx, cy;
    BmpSize(ReadFileBytes(Path("in.bmp")), &cx, &cy);
    EXPECT_EQ(cx, 640);
    EXPECT_EQ(cy, 480);
  });
  Run();
}

TEST_F(CommandsTest, ShrinkExpandWithoutAnImageDoesNothing) {
  Step([&] {
    // The button is disabled; the command sent anyway must not touch the
    // released handles or open a dialog.
    PostMessage(hwndMain, WM_COMMAND, IDC_SHRINKEXPAND, 0);
  });
  ExpectNoBox();
  Run();
}

// ---------------------------------------------------------- dialogs

// The file dialog's list of file types, found by its items.
HWND FindTypeCombo(HWND hDlg) {
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (ClassName(h) != "ComboBox" && ClassName(h) != "COMBOBOX")
      continue;
    char sz[64] = "";
    if (SendMessage(h, CB_GETLBTEXT, 0, (LPARAM)sz) != CB_ERR &&
        std::string(sz) == "BMP Files (*.BMP)")
      return h;
  }
  return 0;
}

TEST_F(CommandsTest, DialogsShareTheFilterIndexAndStartEmpty) {
  WriteFileBytes(Path("in.bmp"), EncodeBmp(SolidBitmap(2, 2, 0x000000)));
  Step([&] { ClickControl(hwndMain, IDC_SELECTBITMAP); });
  Step([&] {
    EXPECT_EQ(g_ofn.Flags, 0x00001804u);
    EXPECT_EQ(g_bFirstOpen, FALSE);
    HWND hCombo = FindTypeCombo(ActiveBox());
    ASSERT_NE(hCombo, 0) << "no list of file types";
    EXPECT_EQ(SendMessage(hCombo, CB_GETCURSEL, 0, 0), 0);
    char sz[64] = "";
    SendMessage(hCombo, CB_GETLBTEXT, 1, (LPARAM)sz);
    EXPECT_STREQ(sz, "All Files (*.*)");
    // Choose "All Files (*.*)" with the keyboard, then the file.
    SetFocus(hCombo);
    TestKeyPress(VK_DOWN);
  });
  Step([&] {
    // The name box shows the chosen type's pattern; the name replaces it.
    HWND name = GetDlgItem(ActiveBox(), 0x480);
    EXPECT_EQ(WindowText(name), "*.*");
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, MAKELPARAM(0, -1));
    TestTypeText(Path("in.bmp").c_str());
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    EXPECT_EQ(g_bImageLoaded, 1);
    EXPECT_EQ(g_ofn.nFilterIndex, 2u);
    ClickControl(hwndMain, IDC_SHRINKEXPAND);
  });
  Step([&] {
    // OFN_OVERWRITEPROMPT (2) besides the three of the Open dialog's kind.
    EXPECT_EQ(g_ofn.Flags, 0x00010806u);
    EXPECT_EQ(g_ofn.lpstrDefExt, nullptr);
    EXPECT_EQ(g_ofn.lpstrInitialDir, nullptr);
    EXPECT_EQ(g_ofn.hwndOwner, hwndMain);
    HWND hCombo = FindTypeCombo(ActiveBox());
    ASSERT_NE(hCombo, 0);
    EXPECT_EQ(SendMessage(hCombo, CB_GETCURSEL, 0, 0), 1)
        << "the Save As dialog preselects the last choice";
    TestKeyPress(VK_ESCAPE);
  });
  Run();
}

} // namespace
