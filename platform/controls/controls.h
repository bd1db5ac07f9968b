// controls.h - private to the EDIT, LISTBOX and COMBOBOX controls:
// notification helpers, the per-window state and its window procedure,
// and the private styles and messages the controls use among themselves.
#pragma once

#include "controls/folders.h"
#include "dialog/dialog.h"
#include "user/wndstate.h"
#include "win16.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace win16::controls {

// The class of a combo box's drop-down list (a LISTBOX in a popup).
#define WIN16_COMBOLBOX_CLASS "ComboLBox"

// The drop-down list tells its combo box that the user ended it:
// wParam 1 when an item was chosen (mouse up inside), 0 to cancel.
#define CBM_LISTENDED (WM_USER + 0x0F00)
// The drop-down list got the activation or the focus: the combo box
// takes them back and keeps the list open.
#define CBM_LISTACTIVATED (WM_USER + 0x0F02)
// Creates the drop-down list as a combo box's own: lParam is the combo.
#define LBM_SETCOMBO (WM_USER + 0x0F01)

// Notifications and class registration work as for the dialog manager's
// own controls.
using win16::NotifyParent;
using win16::RegisterSystemClass;
using win16::StateClass;
using win16::StateProc;

// The font a control draws with, or the system font for 0.
HFONT ControlFont(HFONT font);

// Gives hdc the window colours, lets the parent (when there is one)
// change them and choose the brush with WM_CTLCOLOR, and fills rc with
// that brush (white when the parent gives none).
void FillControlBackground(HWND hwnd, HWND parent, HDC hdc, const RECT &rc,
                           WORD ctlType);

// Height of one text line of a font, in pixels.
int LineHeight(HWND hwnd, HFONT font);

// The client point of a mouse message.
inline POINT PointFromLParam(LPARAM lParam) {
  return POINT{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
}

// Ends a mouse drag inside the control: the capture goes if it is still
// the control's.
void EndTracking(HWND hwnd, bool &tracking);

bool ShiftDown();
bool CtrlDown();

} // namespace win16::controls
