// dialog.h - what the dialog manager offers the other parts of the stand-in.
//
// The file dialogs build their templates in C++ (the structures of
// resources.h) and run them through these calls; everything else uses the
// public CreateDialog / DialogBox of win16.h, which end up here too.
#pragma once

#include "resources.h"
#include "win16.h"

namespace win16 {

// The class name of the standard dialog class (a template with no CLASS).
#define WIN16_DIALOG_CLASS "#32770"
// The class name of menu popups (TrackPopupMenu, the system menu).
#define WIN16_MENU_CLASS "#32768"

// Modal: creates the box hidden from the template, sends WM_INITDIALOG
// with lParamInit, shows it, disables the owner and runs the box's own
// loop until EndDialog; returns EndDialog's result, or -1 when the box
// could not be created.
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate *tmpl,
                           HWND owner, DLGPROC dlgProc, LPARAM lParamInit);

// Modeless: creates the box (hidden unless the template has WS_VISIBLE)
// and its controls, sends WM_INITDIALOG; 0 when creation failed.
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const DialogTemplate *tmpl,
                               HWND owner, DLGPROC dlgProc, LPARAM lParamInit);

// The font a dialog was created with (WM_SETFONT of its controls), 0 for
// the system font or a window that is not a dialog.
HFONT GetDialogFont(HWND hDlg);

// True for a window that the dialog manager created as a dialog (modal or
// modeless, of the standard or a private class).
bool IsDialogWindow(HWND hwnd);

// Sends WM_COMMAND with a notification code to a control's parent, in the
// 16-bit form: wParam the ID, lParam MAKELONG(hwnd, code). Nothing is
// sent for a control without a parent.
void NotifyParent(HWND hwnd, WORD code);

// Registers a system class (hInstance 0) from a static initializer. Its
// class cursor (the arrow unless given) is made on first use, as stock
// objects cannot be made that early.
void RegisterSystemClass(const char *name, WNDPROCPTR proc, UINT style,
                         int cbWndExtra = 0, LPCSTR cursor = IDC_ARROW);

} // namespace win16
