// controls.cpp - helpers shared by the EDIT, LISTBOX and COMBOBOX controls.
#include "controls/controls.h"

namespace win16::controls {

// The result is either the caller's own font or a stock object, so a control selects it and never
// deletes it.
HFONT ControlFont(HFONT font) {
  return font ? font : (HFONT)GetStockObject(SYSTEM_FONT);
}

void FillControlBackground(HWND hwnd, HWND parent, HDC hdc, const RECT &rc,
                           WORD ctlType) {
  // Set before WM_CTLCOLOR goes out, so these are defaults that the parent may override; they stay
  // in hdc for the caller's text.
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH br = 0;
  if (parent)
    br = (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc,
                             MAKELPARAM(hwnd, ctlType));
  if (!br)
    br = (HBRUSH)GetStockObject(WHITE_BRUSH);
  FillRect(hdc, &rc, br);
}

int LineHeight(HWND hwnd, HFONT font) {
  HDC hdc = GetDC(hwnd);
  if (!hdc)
    return 16;
  HGDIOBJ old = SelectObject(hdc, ControlFont(font));
  TEXTMETRIC tm{};
  int h = 16;
  if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0)
    h = tm.tmHeight;
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return h;
}

void EndTracking(HWND hwnd, bool &tracking) {
  // A capture that has passed to another window is left alone, but the flag is cleared either way.
  if (tracking && GetCapture() == hwnd)
    ReleaseCapture();
  tracking = false;
}

bool ShiftDown() {
  // The high bit means the key is down, which makes the value negative.
  return GetKeyState(VK_SHIFT) < 0;
}
bool CtrlDown() {
  return GetKeyState(VK_CONTROL) < 0;
}

} // namespace win16::controls
