// controls.h - private to the EDIT, LISTBOX and COMBOBOX controls:
// notification helpers, the per-window state and its window procedure,
// and the private styles and messages the controls use among themselves.
#pragma once

#include "controls/folders.h"
#include "dialog/dialog.h"
#include "win16.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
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

// The font a control draws with, or the system font for 0.
HFONT ControlFont(HFONT font);

// Gives hdc the window colours, lets the parent (when there is one)
// change them and choose the brush with WM_CTLCOLOR, and fills rc with
// that brush (white when the parent gives none).
void FillControlBackground(HWND hwnd, HWND parent, HDC hdc, const RECT &rc,
                           WORD ctlType);

// A control class whose windows each keep a State: how ControlProc makes
// it, hands it the messages, drops it and runs out of memory.
template <class State> struct ControlClass {
  // The state of a new window, from its CREATESTRUCT (null from a caller
  // that gave none).
  std::unique_ptr<State> (*create)(HWND hwnd, const CREATESTRUCT *cs);
  // Every message after WM_NCCREATE and before WM_NCDESTROY.
  using Handler = LRESULT (*)(State &state, HWND hwnd, UINT msg, WPARAM wParam,
                              LPARAM lParam);
  Handler handle;
  // At WM_NCDESTROY, before the state goes; may be null.
  void (*destroy)(State &state, HWND hwnd);
  // Memory ran out in a window that has its state: tells the parent.
  void (*outOfMemory)(State &state, HWND hwnd);
  // The answer then (WM_NCCREATE answers FALSE: the window is not made).
  LRESULT errSpace;
  // The state of each window, by handle.
  std::map<HWND, std::unique_ptr<State>> states;
};

// The window procedure of every class that keeps per-window state: the
// state is made at WM_NCCREATE and dropped at WM_NCDESTROY in this one
// place; a message without state (before WM_NCCREATE, or after a failed
// one) goes to DefWindowProc.
template <class State, ControlClass<State> &cls>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (msg == WM_NCCREATE) {
      cls.states[hwnd] = cls.create(hwnd, (const CREATESTRUCT *)lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    auto it = cls.states.find(hwnd);
    if (it == cls.states.end() || !it->second)
      return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      if (cls.destroy)
        cls.destroy(*it->second, hwnd);
      cls.states.erase(it);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return cls.handle(*it->second, hwnd, msg, wParam, lParam);
  } catch (const std::bad_alloc &) {
    auto it = cls.states.find(hwnd);
    if (it != cls.states.end() && it->second)
      cls.outOfMemory(*it->second, hwnd);
    return msg == WM_NCCREATE ? FALSE : cls.errSpace;
  }
}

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
