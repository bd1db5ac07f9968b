// paint_test.cpp - the main window's pixels: the dotted background that
// follows the client area, the two sunken frames, the stretched preview
// with its margin, and the palette messages on the 256-colour screen.
#include "ui_fixture.h"

using namespace uitest;

namespace {

constexpr DWORD kGrey = 0xC0C0C0, kDark = 0x808080, kWhite = 0xFFFFFF;

class PaintTest : public VestrolaTest {
protected:
  DWORD Pixel(int x, int y) { return TestGetClientPixel(hwndMain, x, y); }
  // Every frame line as the frame's rectangle gives it.
  void ExpectFrame(const RECT &rc) {
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    EXPECT_EQ(Pixel(l, t), kDark);
    EXPECT_EQ(Pixel(r - 1, t), kDark);
    EXPECT_EQ(Pixel(l, b - 1), kDark);
    EXPECT_EQ(Pixel(r - 1, b - 1), kWhite) << "lower-right corner";
    for (int x = l + 1; x < r - 1; x += 5) {
      EXPECT_EQ(Pixel(x, t), kDark) << x;
      EXPECT_EQ(Pixel(x, b - 1), kWhite) << x;
    }
    for (int y = t + 1; y < b - 1; y += 5) {
      EXPECT_EQ(Pixel(l, y), kDark) << y;
      EXPECT_EQ(Pixel(r - 1, y), kWhite) << y;
    }
    // Inside the lines and just outside them.
    EXPECT_EQ(Pixel(l + 1, t + 1), kGrey);
    EXPECT_EQ(Pixel(r - 2, b - 2), kGrey);
  }
};

TEST_F(PaintTest, BackgroundDotsStayWithTheClientArea) {
  auto expectDots = [&] {
    // The corner above the label is free of controls.
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 6; x++)
        EXPECT_EQ(Pixel(x, y), (x % 2 && y % 2) ? kWhite : kGrey)
            << x << "," << y;
  };
  Step(expectDots);
  Step([&] {
    // An odd step in both directions would shift a screen-fixed pattern.
    RECT rc = WindowRect(hwndMain);
    SetWindowPos(hwndMain, 0, rc.left + 37, rc.top + 21, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(hwndMain, NULL, TRUE);
    UpdateWindow(hwndMain);
  });
  Step(expectDots);
  Step([&] {
    RECT rc = WindowRect(hwndMain);
    SetWindowPos(hwndMain, 0, rc.left + 1, rc.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(hwndMain, NULL, TRUE);
    UpdateWindow(hwndMain);
  });
  Step(expectDots);
  Run();
}

TEST_F(PaintTest, FramesAreSunkenWithAWhiteLowerRightCorner) {
  Step([&] {
    ExpectFrame(g_rcPreviewFrame);
    ExpectFrame(g_rcResFrame);
    // Just outside a frame the dotted background goes on.
    EXPECT_NE(Pixel(g_rcPreviewFrame.left - 1, g_rcPreviewFrame.top + 1) |
                  Pixel(g_rcPreviewFrame.left - 1, g_rcPreviewFrame.top + 2),
              kGrey)
        << "one of two neighbouring rows has a white dot";
    // With no image the preview frame is empty.
    for (int y = g_rcImage.top; y < g_rcImage.bottom; y += 7)
      for (int x = g_rcImage.left; x < g_rcImage.right; x += 7)
        ASSERT_EQ(Pixel(x, y), kGrey) << x << "," << y;
  });
  Run();
}

TEST_F(PaintTest, OnePixelPictureFillsTheImageRectangle) {
  WriteFileBytes(Path("dot.bmp"), EncodeBmp(SolidBitmap(1, 1, 0xFF8000)));
  Load(Path("dot.bmp"));
  Step([&] {
    const RECT &i = g_rcImage;
    for (int y = i.top; y < i.bottom; y++)
      for (int x = i.left; x < i.right; x++)
        ASSERT_EQ(Pixel(x, y), 0xFF8000u) << x << "," << y;
    // A light-grey margin of 7 pixels between the picture and the lines.
    const RECT &f = g_rcPreviewFrame;
    for (int d = 1; d <= 7; d++) {
      int mx = (i.left + i.right) / 2, my = (i.top + i.bottom) / 2;
      EXPECT_EQ(Pixel(f.left + d, my), kGrey) << d;
      EXPECT_EQ(Pixel(f.right - 1 - d, my), kGrey) << d;
      EXPECT_EQ(Pixel(mx, f.top + d), kGrey) << d;
      EXPECT_EQ(Pixel(mx, f.bottom - 1 - d), kGrey) << d;
    }
    ExpectFrame(g_rcPreviewFrame);
  });
  Run();
}

TEST_F(PaintTest, PictureIsStretchedWithoutKeepingItsProportions) {
  // Left half red, right half blue, top row green: 640 x 100.
  TestBitmap bmp = SolidBitmap(640, 100, 0);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 640; x++)
      bmp.pixels[size_t(y) * 640 + x] =
          y == 0 ? 0x00FF00 : (x < 320 ? 0xFF0000 : 0x0000FF);
  WriteFileBytes(Path("wide.bmp"), EncodeBmp(bmp));
  Load(Path("wide.bmp"));
  Step([&] {
    const RECT &i = g_rcImage;
    int h         = i.bottom - i.top;
    EXPECT_EQ(Pixel(i.left, i.top), 0x00FF00u);
    EXPECT_EQ(Pixel(i.left, i.top + h / 2), 0xFF0000u);
    EXPECT_EQ(Pixel(i.right - 1, i.top + h / 2), 0x0000FFu);
    // The picture reaches the rectangle's bottom row.
    EXPECT_EQ(Pixel(i.left, i.bottom - 1), 0xFF0000u);
    EXPECT_EQ(Pixel(i.right - 1, i.bottom - 1), 0x0000FFu);
    EXPECT_EQ(Pixel(i.left, i.bottom), kGrey);
  });
  Run();
}

TEST_F(PaintTest, HourglassIsPutBackAfterPainting) {
  WriteFileBytes(Path("p.bmp"), EncodeBmp(SolidBitmap(4, 4, 0x112233)));
  HCURSOR hcurBefore = 0;
  Step([&] { hcurBefore = TestGetCurrentCursor(); });
  Load(Path("p.bmp"));
  Step([&] {
    InvalidateRect(hwndMain, NULL, TRUE);
    UpdateWindow(hwndMain);
    EXPECT_NE(TestGetCurrentCursor(), LoadCursor(0, IDC_WAIT));
    EXPECT_EQ(TestGetCurrentCursor(), hcurBefore);
  });
  Run();
}

// ------------------------------------------------------------ palette

class PaletteTest : public PaintTest {
protected:
  void SetUp() override {
    PaintTest::SetUp();
    TestUseHeadlessScreen(640, 480, TEST_PALETTE256);
  }
};

// A 2 x 2 picture of four colours that no default palette holds.
TestBitmap OddColours() {
  TestBitmap bmp;
  bmp.width    = 2;
  bmp.height   = 2;
  bmp.bitCount = 8;
  bmp.colors   = {0x123456, 0x654321, 0x13579B, 0xFDB975};
  bmp.colors.resize(256, 0x010101);
  bmp.pixels = {0, 1, 2, 3};
  return bmp;
}

TEST_F(PaletteTest, PreviewShowsThePicturesOwnColours) {
  WriteFileBytes(Path("odd.bmp"), EncodeBmp(OddColours()));
  Load(Path("odd.bmp"));
  Step([&] {
    const RECT &i = g_rcImage;
    EXPECT_EQ(Pixel(i.left, i.top), 0x123456u);
    EXPECT_EQ(Pixel(i.right - 1, i.top), 0x654321u);
    EXPECT_EQ(Pixel(i.left, i.bottom - 1), 0x13579Bu);
    EXPECT_EQ(Pixel(i.right - 1, i.bottom - 1), 0xFDB975u);
  });
  Run();
}

TEST_F(PaletteTest, MessagesWithoutAnImageAreNotHandledHere) {
  Step([&] {
    ValidateRect(hwndMain, NULL);
    SendMessage(hwndMain, WM_QUERYNEWPALETTE, 0, 0);
    SendMessage(hwndMain, WM_PALETTECHANGED, 0, 0);
    RECT rc;
    EXPECT_FALSE(GetUpdateRect(hwndMain, &rc, FALSE));
  });
  Run();
}

TEST_F(PaletteTest, UnchangedPaletteInvalidatesNothing) {
  WriteFileBytes(Path("odd.bmp"), EncodeBmp(OddColours()));
  Load(Path("odd.bmp"));
  Step([&] {
    ValidateRect(hwndMain, NULL);
    // The paint has realised the palette already.
    EXPECT_EQ(SendMessage(hwndMain, WM_QUERYNEWPALETTE, 0, 0), 0);
    RECT rc;
    EXPECT_FALSE(GetUpdateRect(hwndMain, &rc, FALSE));
    // Its own change goes to DefDlgProc.
    EXPECT_EQ(SendMessage(hwndMain, WM_PALETTECHANGED, hwndMain, 0), 0);
    EXPECT_FALSE(GetUpdateRect(hwndMain, &rc, FALSE));
  });
  Run();
}

// Another program's palette of 236 colours, realised in the foreground
// from a memory DC: it takes every entry that is not static.
struct OtherPalette {
  HPALETTE hpal = 0;
  OtherPalette() {
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    LOGPALETTE *lp    = reinterpret_cast<LOGPALETTE *>(buf.data());
    lp->palVersion    = 0x300;
    lp->palNumEntries = 236;
    for (int n = 0; n < 236; n++)
      lp->palPalEntry[n] = {BYTE(n + 7), BYTE(255 - n), BYTE(n * 3), 0};
    hpal = CreatePalette(lp);
  }
  ~OtherPalette() { DeleteObject(hpal); }
  UINT Realize() {
    HDC hdc       = CreateCompatibleDC(0);
    HPALETTE hOld = SelectPalette(hdc, hpal, FALSE);
    UINT n        = RealizePalette(hdc);
    SelectPalette(hdc, hOld, FALSE);
    DeleteDC(hdc);
    return n;
  }
};

TEST_F(PaletteTest, AnotherPaletteMakesThePreviewRealiseAgain) {
  WriteFileBytes(Path("odd.bmp"), EncodeBmp(OddColours()));
  Load(Path("odd.bmp"));
  Step([&] {
    OtherPalette other;
    ValidateRect(hwndMain, NULL);
    // WM_PALETTECHANGED reaches the main window, which takes its colours
    // back and repaints only the picture.
    EXPECT_GT(other.Realize(), 0u);
    RECT rc;
    ASSERT_TRUE(GetUpdateRect(hwndMain, &rc, FALSE));
    EXPECT_TRUE(EqualRect(&rc, &g_rcImage));
  });
  Step([&] { EXPECT_EQ(Pixel(g_rcImage.left, g_rcImage.top), 0x123456u); });
  Run();
}

// Passes every message on except WM_PALETTECHANGED, so that another
// palette can take the system palette from the main window.
WNDPROCPTR g_lpfnSaved;
LRESULT DeafToPaletteChanges(HWND hwnd, UINT msg, WPARAM wParam,
                             LPARAM lParam) {
  if (msg == WM_PALETTECHANGED)
    return 0;
  return CallWindowProc(g_lpfnSaved, hwnd, msg, wParam, lParam);
}

TEST_F(PaletteTest, QueryNewPaletteTakesTheColoursBack) {
  WriteFileBytes(Path("odd.bmp"), EncodeBmp(OddColours()));
  Load(Path("odd.bmp"));
  Step([&] {
    OtherPalette other;
    g_lpfnSaved = SetWindowProc(hwndMain, DeafToPaletteChanges);
    EXPECT_GT(other.Realize(), 0u);
    SetWindowProc(hwndMain, g_lpfnSaved);
    ValidateRect(hwndMain, NULL);

    // A change that the window made itself is not answered.
    SendMessage(hwndMain, WM_PALETTECHANGED, hwndMain, 0);
    RECT rcNone;
    EXPECT_FALSE(GetUpdateRect(hwndMain, &rcNone, FALSE));

    // Five entries: four colours and the one filler colour.
    EXPECT_EQ(SendMessage(hwndMain, WM_QUERYNEWPALETTE, 0, 0), 5);
    RECT rc;
    ASSERT_TRUE(GetUpdateRect(hwndMain, &rc, FALSE));
    EXPECT_TRUE(EqualRect(&rc, &g_rcImage));
  });
  Step([&] { EXPECT_EQ(Pixel(g_rcImage.left, g_rcImage.top), 0x123456u); });
  Run();
}

} // namespace
