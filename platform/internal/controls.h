// controls.h - private to the EDIT, LISTBOX and COMBOBOX controls and the
// file dialogs: notification helpers, the per-window state and its
// window procedure, and the private styles and messages the controls use
// among themselves.
#pragma once

#include "dialog.h"
#include "win16.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace win16::controls {

// A private list box style: each item's data is a folder's place in a
// tree (depth and open/closed), drawn as a folder glyph indented by
// depth. The file dialogs use it for their folder list.
#define LBS_FOLDERTREE 0x8000L
#define FOLDER_DEPTH(data) ((int)((data)&0xFF))
#define FOLDER_OPEN 0x100L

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

// The font a control draws with, or the system font for 0.
HFONT ControlFont(HFONT font);

// Gives hdc the window colours, lets the parent (when there is one)
// change them and choose the brush with WM_CTLCOLOR, and fills rc with
// that brush (white when the parent gives none).
void FillControlBackground(HWND hwnd, HWND parent, HDC hdc, const RECT &rc,
                           WORD ctlType);

// The state of each window of one control class, by handle: made at
// WM_NCCREATE, dropped at WM_NCDESTROY.
template <class State> class StateTable {
public:
  State *Find(HWND hwnd) const {
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second.get();
  }
  void Put(HWND hwnd, std::unique_ptr<State> state) {
    states_[hwnd] = std::move(state);
  }
  void Remove(HWND hwnd) { states_.erase(hwnd); }

private:
  std::map<HWND, std::unique_ptr<State>> states_;
};

// Height of one text line of a font, in pixels.
int LineHeight(HWND hwnd, HFONT font);

// The client point of a mouse message.
inline POINT PointFromLParam(LPARAM lParam) {
  return POINT{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
}

bool ShiftDown();
bool CtrlDown();

} // namespace win16::controls
