// text_test.cpp - the main window's text, pixel for pixel: the push
// buttons' labels are the 13-pixel MS Sans Serif raster face, emboldened,
// where DrawText centres them; black when enabled, plain grey when not.
#include "../fontref.h"
#include "ui_fixture.h"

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

} // namespace
