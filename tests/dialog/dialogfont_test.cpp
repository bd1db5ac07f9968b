// dialogfont_test.cpp - the dialog font: bold unless the template asks for
// DS_3DLOOK, and the dialog base units taken from the font it really has.
#include "dialog_fixture.h"

#include <cstring>

namespace {

TEST_F(DialogTest, TemplateFontIsBoldUnlessThreeDLook) {
  struct Case {
    const char *tmpl, *face;
    int weight;
  } const cases[] = {
      {"TestAuto", "Helv", FW_BOLD},
      {"Test3DLook", "MS Sans Serif", FW_NORMAL},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.tmpl);
    HWND dlg = CreateDialog(1, k.tmpl, 0, nullptr);
    ASSERT_NE(dlg, 0);
    HFONT font = (HFONT)SendMessage(dlg, WM_GETFONT, 0, 0);
    ASSERT_NE(font, 0);
    LOGFONT lf{};
    ASSERT_EQ(GetObject(font, sizeof lf, &lf), (int)sizeof lf);
    EXPECT_EQ(lf.lfWeight, k.weight);
    EXPECT_STREQ(lf.lfFaceName, k.face);
    HDC hdc     = GetDC(dlg);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(dlg, hdc);
    EXPECT_EQ(tm.tmOverhang, k.weight == FW_BOLD ? 1 : 0);
    // Four by eight dialog units are one base unit each way.
    int bx, by;
    ExpectedBaseUnits(k.face, 8, &bx, &by, k.weight);
    RECT unit;
    SetRect(&unit, 0, 0, 4, 8);
    MapDialogRect(dlg, &unit);
    EXPECT_EQ(unit.right, bx);
    EXPECT_EQ(unit.bottom, by);
    DestroyWindow(dlg);
  }
  // The bold font's letters are one pixel wider each, so its unit is too.
  int plainX, boldX, y;
  ExpectedBaseUnits("MS Sans Serif", 8, &plainX, &y, FW_NORMAL);
  ExpectedBaseUnits("MS Sans Serif", 8, &boldX, &y, FW_BOLD);
  EXPECT_EQ(boldX, plainX + 1);
}

} // namespace
