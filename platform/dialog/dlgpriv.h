// dlgpriv.h - what the dialog manager shares with the controls, the menus
// and the message box: the per-dialog state, the internal button messages
// and the focus helpers.
#pragma once

#include "dialog/dialog.h"
#include "win16.h"

#include <string>

namespace win16::dlg {

// State of one dialog, from its WM_NCCREATE to its WM_NCDESTROY.
struct DialogInfo {
  DLGPROC proc    = nullptr; // none for a private class (WNDPROC does all)
  HFONT font      = 0;       // the template's font; 0: the system font
  bool ownFont    = false;   // created here, deleted at WM_NCDESTROY
  int baseX       = 8;       // average character width, pixels
  int baseY       = 16;      // character height, pixels
  HWND focusSaved = 0;       // the control to give the focus back to
  int defId       = 0;       // DM_GETDEFID; 0 for none
  bool ended      = false;   // EndDialog was called
  int result      = 0;       // EndDialog's result
  bool modal      = false;
};

// The state of a dialog; nullptr for a window that is not one.
DialogInfo *FindDialog(HWND hDlg);
// Creates a dialog's window from cs, as CreateWindowEx does; the window
// takes a copy of info as its state at WM_NCCREATE, which DefDlgProc drops
// at WM_NCDESTROY. The font info made goes with that state, or at once
// when the window could not be made (0).
HWND CreateDialogWindow(const DialogInfo &info, const CREATESTRUCT &cs);

// Sets the focus to a control the way the dialog manager does it: an edit
// box that takes EM_SETSEL gets all its text selected.
void SetDialogFocus(HWND hDlg, HWND hwndCtl);

// The default push button follows the focus between push buttons; when
// the focus goes elsewhere the dialog's default (DM_GETDEFID) gets the
// default look back. Called by buttons as they gain and lose the focus.
void CheckDefPushButton(HWND hDlg, HWND hwndOldFocus, HWND hwndNewFocus);

// The dialog a control belongs to: its parent, when that is a dialog.
HWND DialogOfControl(HWND hwndCtl);

// Internal button message: a click as the user makes it (press look,
// automatic check, BN_CLICKED), sent by mnemonics and message boxes.
#define WIN16_BM_CLICK (WM_USER + 0x60)

// The button type in the low bits of a style.
inline UINT ButtonType(DWORD style) {
  return (UINT)(style & 0x0F);
}

} // namespace win16::dlg
