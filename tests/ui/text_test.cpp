// text_test.cpp - the main window's text, pixel for pixel: the push
// buttons' labels are the 13-pixel MS Sans Serif raster face, emboldened,
// where DrawText centres them, black when enabled and plain grey when not;
// the caption is the System face.
#include "../fontref.h"
#include "ui_fixture.h"

#include <algorithm>
#include <string>

using namespace uitest;

namespace {

class TextTest : public VestrolaTest {};

TEST_F(TextTest, PushButtonLabelsAreBoldRasterTextCentred) {
  struct Case {
    int id;
    const char *label;
    DWORD ink; // the text's colour
  } const cases[] = {
      {IDC_SELECTBITMAP, "Select Bitmap", 0x000000},
      {IDC_SHRINKEXPAND, "Shrink/Expand", 0x808080}, // disabled
  };
  Step([&] {
    for (const Case &k : cases) {
      SCOPED_TRACE(k.label);
      HWND button = GetDlgItem(hwndMain, k.id);
      ASSERT_NE(button, 0);
      fontref::Ink ink = fontref::Render(fontref::kSansSerif, 0, k.label, true);
      ASSERT_TRUE(ink.ok) << fontref::kSansSerif << ": run scripts/deps.sh";
      RECT rc;
      GetClientRect(button, &rc);
      // The text is centred in the face inside the outline, which is two
      // pixels thick on the default button.
      bool isDefault =
          (GetWindowLong(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
      int b     = isDefault ? 2 : 1;
      int x0    = b + (rc.right - 2 * b - ink.width) / 2;
      int y0    = b + (rc.bottom - 2 * b - ink.height) / 2;
      int wrong = 0, white = 0;
      // The text's cell and a column either side of it.
      for (int y = y0; y < y0 + ink.height; ++y)
        for (int x = x0 - 1; x <= x0 + ink.width; ++x) {
          DWORD px = TestGetClientPixel(button, x, y);
          wrong += (px == k.ink) != ink.At(x - x0, y - y0);
          white += px == 0xFFFFFF;
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(white, 0) << "no embossed shadow";
    }
  });
  EXPECT_EQ(Run(), 0);
}

// The white pixels of the active caption between its boxes are exactly
// the System face's rendering of the title, not emboldened again: the
// face is bold of its own.
TEST_F(TextTest, CaptionIsWrittenInTheSystemFont) {
  Step([&] {
    fontref::Ink ink = fontref::Render(fontref::kSystem, 0, "Vestrola", false);
    ASSERT_TRUE(ink.ok) << fontref::kSystem << ": run scripts/deps.sh";
    RECT win = WindowRect(hwndMain);
    POINT client{0, 0};
    ClientToScreen(hwndMain, &client);
    // The caption bar's rows, without the boxes at either end.
    int left = win.left + 30, right = win.right - 30;
    int top = client.y - 19, bottom = client.y;
    int minX = right, minY = bottom, count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (TestGetScreenPixel(x, y) == 0xFFFFFF) {
          minX = std::min(minX, x);
          minY = std::min(minY, y);
          ++count;
        }
    ASSERT_GT(count, 0) << "no caption text";
    EXPECT_EQ(count, ink.Count());
    // Aligned at the first inked column and row of each, they agree.
    int inkX = ink.width, inkY = ink.height;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x)
        if (ink.At(x, y)) {
          inkX = std::min(inkX, x);
          inkY = std::min(inkY, y);
        }
    int wrong = 0;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x)
        if (ink.At(x, y) !=
            (TestGetScreenPixel(minX - inkX + x, minY - inkY + y) == 0xFFFFFF))
          ++wrong;
    EXPECT_EQ(wrong, 0);
  });
  EXPECT_EQ(Run(), 0);
}

} // namespace
