// palette_test.cpp - palettes in DCs on the true-colour device, and the
// shared system palette of the 256-colour device: how many entries each
// realisation changes, foreground against background, the call that
// tells USER, and the mapping of drawn colours.
#include "gdi_fixture.h"
#include "hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A palette of n colours that the static colours do not hold.
HPALETTE MakePalette(int n, int seed) {
  std::vector<uint8_t> buf(4 + 4 * n);
  auto *lp          = reinterpret_cast<LOGPALETTE *>(buf.data());
  lp->palVersion    = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i) {
    int v                      = seed * 1000 + i;
    lp->palPalEntry[i].peRed   = uint8_t(1 + v % 251);
    lp->palPalEntry[i].peGreen = uint8_t(3 + (v / 251) % 7 + seed * 17);
    lp->palPalEntry[i].peBlue  = uint8_t(5 + seed);
    lp->palPalEntry[i].peFlags = 0;
  }
  return CreatePalette(lp);
}

// These tests link the GDI without USER: HookLog answers USER's hooks
// while a palette-device test runs; otherwise the hooks are unset, as
// where no window system is linked.
struct HookLog {
  static inline bool listening = false;
  static inline std::vector<HWND> changed;
  static inline HWND foreground = 0;
  static void Changed(HWND h) {
    if (listening)
      changed.push_back(h);
  }
  static bool IsForeground(HWND h) { return !listening || h == foreground; }
};

class PaletteDevice : public ::testing::Test {
protected:
  void SetUp() override {
    win16::SetPaletteDevice(true);
    HookLog::changed.clear();
    HookLog::foreground                = 1;
    HookLog::listening                 = true;
    win16::hooks::isForegroundWindow   = HookLog::IsForeground;
    win16::hooks::systemPaletteChanged = HookLog::Changed;
  }
  void TearDown() override {
    win16::hooks::isForegroundWindow   = nullptr;
    win16::hooks::systemPaletteChanged = nullptr;
    HookLog::listening                 = false;
    win16::SetPaletteDevice(false);
  }
  // A window DC of window hwnd.
  HDC WindowDC(Canvas &c, HWND hwnd) {
    win16::GetDCTarget(c.hdc())->hwnd = hwnd;
    return c.hdc();
  }
};

TEST(TrueColour, SelectPaletteSwapsAndRealizeChangesNothing) {
  ASSERT_FALSE(win16::IsPaletteDevice());
  Canvas c(2, 2);
  HPALETTE pal = MakePalette(16, 1);
  HPALETTE def = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  EXPECT_EQ(SelectPalette(c.hdc(), pal, FALSE), def);
  EXPECT_EQ(RealizePalette(c.hdc()), 0);
  EXPECT_EQ(SelectPalette(c.hdc(), def, FALSE), pal);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), BITSPIXEL), 24);
  DeleteObject(pal);
}

TEST_F(PaletteDevice, CapsOfThePaletteDevice) {
  Canvas c(2, 2);
  EXPECT_NE(GetDeviceCaps(c.hdc(), RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), NUMRESERVED), 20);
  EXPECT_EQ(GetDeviceCaps(c.hdc(), NUMCOLORS), 20);
}

TEST_F(PaletteDevice, FirstRealisationCountsNewColoursAndTheSecondNone) {
  Canvas c(2, 2);
  HDC hdc      = WindowDC(c, 1);
  HPALETTE pal = MakePalette(40, 1);
  SelectPalette(hdc, pal, FALSE);
  EXPECT_EQ(RealizePalette(hdc), 40);
  ASSERT_EQ(HookLog::changed.size(), 1u);
  EXPECT_EQ(HookLog::changed[0], 1);
  EXPECT_EQ(RealizePalette(hdc), 0);
  EXPECT_EQ(HookLog::changed.size(), 1u); // no change, no notice
  // The default palette's colours are all static: nothing to change.
  SelectPalette(hdc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  EXPECT_EQ(RealizePalette(hdc), 0);
  DeleteObject(pal);
}

TEST_F(PaletteDevice, StaticColoursAreMatchedNotCopied) {
  Canvas c(2, 2);
  struct {
    WORD ver, n;
    PALETTEENTRY e[3];
  } lp{0x300, 3, {{0, 0, 0, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  SelectPalette(WindowDC(c, 1), pal, FALSE);
  EXPECT_EQ(RealizePalette(c.hdc()), 1);
  DeleteObject(pal);
}

TEST_F(PaletteDevice, ANewForegroundPaletteTakesFreeThenOverwrites) {
  Canvas a(2, 2), b(2, 2);
  HPALETTE p1 = MakePalette(200, 1), p2 = MakePalette(200, 2);
  SelectPalette(WindowDC(a, 1), p1, FALSE);
  EXPECT_EQ(RealizePalette(a.hdc()), 200);
  // Window 2 comes to the front: 36 free entries, then 164 of p1's.
  HookLog::foreground = 2;
  SelectPalette(WindowDC(b, 2), p2, FALSE);
  EXPECT_EQ(RealizePalette(b.hdc()), 200);
  EXPECT_EQ(HookLog::changed.back(), 2);
  // Window 1 again in front: 36 of its colours survived, the other 164
  // come back.
  HookLog::foreground = 1;
  EXPECT_EQ(RealizePalette(a.hdc()), 164);
  EXPECT_EQ(RealizePalette(a.hdc()), 0);
  DeleteObject(p1);
  DeleteObject(p2);
}

TEST_F(PaletteDevice, BackgroundRealisationOnlyTakesFreeEntries) {
  Canvas a(2, 2), b(2, 2);
  HPALETTE p1 = MakePalette(200, 1), p2 = MakePalette(100, 2);
  SelectPalette(WindowDC(a, 1), p1, FALSE);
  EXPECT_EQ(RealizePalette(a.hdc()), 200);
  // Window 2 is in the background: 36 entries are left for it.
  SelectPalette(WindowDC(b, 2), p2, FALSE);
  EXPECT_EQ(RealizePalette(b.hdc()), 36);
  EXPECT_EQ(RealizePalette(b.hdc()), 0);
  // The foreground palette kept every colour.
  EXPECT_EQ(RealizePalette(a.hdc()), 0);
  // bForceBackground in the foreground window behaves the same.
  HPALETTE p3 = MakePalette(10, 3);
  SelectPalette(a.hdc(), p3, TRUE);
  EXPECT_EQ(RealizePalette(a.hdc()), 0);
  DeleteObject(p1);
  DeleteObject(p2);
  DeleteObject(p3);
}

TEST_F(PaletteDevice, DrawingUsesTheNearestSystemColour) {
  Canvas c(4, 1);
  HBRUSH odd = CreateSolidBrush(RGB(250, 10, 5)); // nearest static: red
  RECT rc{0, 0, 1, 1};
  FillRect(c.hdc(), &rc, odd);
  EXPECT_EQ(c.At(0, 0), 0x00FF0000u);
  // Once a palette holds the exact colour, it is drawn exactly.
  struct {
    WORD ver, n;
    PALETTEENTRY e[1];
  } lp{0x300, 1, {{250, 10, 5, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  SelectPalette(WindowDC(c, 1), pal, FALSE);
  EXPECT_EQ(RealizePalette(c.hdc()), 1);
  rc = RECT{1, 0, 2, 1};
  FillRect(c.hdc(), &rc, odd);
  EXPECT_EQ(c.At(1, 0), 0x00FA0A05u);
  // Pixel and DIB colours go the same way.
  EXPECT_EQ(SetPixel(c.hdc(), 2, 0, RGB(1, 1, 130)), RGB(0, 0, 128));
  struct {
    BITMAPINFOHEADER h;
    uint8_t px[8];
  } dib{{40, 2, 1, 1, 24, 0, 0, 0, 0, 0, 0}, {130, 1, 1, 5, 10, 250, 0, 0}};
  StretchDIBits(c.hdc(), 2, 0, 2, 1, 0, 0, 2, 1, dib.px,
                reinterpret_cast<BITMAPINFO *>(&dib), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(2, 0), 0x00000080u);
  EXPECT_EQ(c.At(3, 0), 0x00FA0A05u);
  SelectPalette(c.hdc(), (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
  DeleteObject(odd);
}

} // namespace
