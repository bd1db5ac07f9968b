// defdlg.cpp - DefDlgProc, the default behaviour of every dialog: its
// dialog procedure first, then background, focus keeping, the default
// push button, WM_CLOSE as Cancel and WM_NEXTDLGCTL; and the dialog
// manager's state of each dialog, which DefDlgProc keeps.
#include "dialog/dlgpriv.h"
#include "user/wndstate.h"

#include <memory>

namespace win16::dlg {
namespace {

// The state the dialog being created now takes at its WM_NCCREATE.
const DialogInfo *g_pending = nullptr;

std::unique_ptr<DialogInfo> TakePending(HWND hDlg, const CREATESTRUCT *cs);
LRESULT HandleDialog(DialogInfo &info, HWND hDlg, UINT msg, WPARAM wParam,
                     LPARAM lParam);
void DropDialog(DialogInfo &info, HWND hDlg);

// Memory that runs out under a dialog's procedure ends the box with -1,
// DialogBox's answer for a box that failed.
void DialogOutOfMemory(DialogInfo &info, HWND hDlg) {
  (void)info;
  EndDialog(hDlg, -1);
}

// Every dialog, whatever its class, passes its messages to DefDlgProc.
StateClass<DialogInfo> g_dialogClass = {
    TakePending, HandleDialog, DropDialog, DialogOutOfMemory, 0, {}};

// True only for push buttons: a control reports one of these two bits depending on whether it is
// drawn as the default. Check boxes, radio buttons and edit fields report neither, and a null
// handle gives false.
bool IsPushButton(HWND hwnd) {
  return hwnd && (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) &
                  (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Changes the style only when the control reports the opposite state, so controls that are no push
// buttons keep their style and a button already in the wanted state is not redrawn.
void SetButtonDefault(HWND hwnd, bool makeDefault) {
  LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
  if (makeDefault && (code & DLGC_UNDEFPUSHBUTTON))
    SendMessage(hwnd, BM_SETSTYLE, (WPARAM)BS_DEFPUSHBUTTON, TRUE);
  else if (!makeDefault && (code & DLGC_DEFPUSHBUTTON))
    SendMessage(hwnd, BM_SETSTYLE, (WPARAM)BS_PUSHBUTTON, TRUE);
}

void SaveFocus(HWND hDlg) {
  DialogInfo *info = FindDialog(hDlg);
  HWND focus       = GetFocus();
  // Focus outside the dialog is not recorded, so the last child that had it stays remembered.
  if (info && focus && IsChild(hDlg, focus))
    info->focusSaved = focus;
}

void RestoreFocus(HWND hDlg) {
  if (IsIconic(hDlg))
    return; // an icon keeps the focus itself
  DialogInfo *info = FindDialog(hDlg);
  if (!info)
    return;
  HWND focus  = info->focusSaved;
  DWORD style = focus ? (DWORD)GetWindowLong(focus, GWL_STYLE) : 0;
  // The remembered control may have been destroyed, hidden or disabled since it was saved. The
  // first tab stop replaces it then; with no usable tab stop the result is 0 and the focus stays
  // where it is.
  if (!focus || !IsChild(hDlg, focus) || !(style & WS_VISIBLE) ||
      (style & WS_DISABLED))
    focus = GetNextDlgTabItem(hDlg, 0, FALSE);
  if (focus)
    SetDialogFocus(hDlg, focus);
}

void SetDefId(HWND hDlg, DialogInfo *info, int id) {
  HWND oldDef = info->defId ? GetDlgItem(hDlg, info->defId) : 0;
  HWND newDef = id ? GetDlgItem(hDlg, id) : 0;
  info->defId = id;
  // The old button loses its mark before the new one gets it, so two defaults are not shown
  // together. Setting the same id again skips this step.
  if (oldDef && oldDef != newDef)
    SetButtonDefault(oldDef, false);
  if (newDef)
    SetButtonDefault(newDef, true);
}

// The messages whose answer is the dialog procedure's return value itself
// instead of DWL_MSGRESULT.
bool ReturnsProcResult(UINT msg) {
  return msg == WM_CTLCOLOR || msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON;
}

LRESULT DefaultDialogHandling(HWND hDlg, UINT msg, WPARAM wParam,
                              LPARAM lParam) {
  DialogInfo *info = FindDialog(hDlg);
  switch (msg) {
  case WM_ERASEBKGND: {
    HDC hdc      = (HDC)wParam;
    HBRUSH brush = (HBRUSH)SendMessage(hDlg, WM_CTLCOLOR, hdc,
                                       MAKELPARAM(hDlg, CTLCOLOR_DLG));
    if (!brush)
      brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RECT rc;
    GetClientRect(hDlg, &rc);
    FillRect(hdc, &rc, brush);
    return 1;
  }
  case WM_INITDIALOG:
    return TRUE; // the dialog manager puts the focus on the first tab stop
  case WM_CLOSE: {
    HWND cancel = GetDlgItem(hDlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
      MessageBeep(0);
      return 0;
    }
    PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
    return 0;
  }
  case WM_ACTIVATE:
    if (wParam == WA_INACTIVE)
      SaveFocus(hDlg);
    else
      RestoreFocus(hDlg);
    return 0;
  case WM_SETFOCUS:
    RestoreFocus(hDlg);
    return 0;
  case WM_SHOWWINDOW:
    if (!wParam)
      SaveFocus(hDlg);
    return DefWindowProc(hDlg, msg, wParam, lParam);
  case WM_GETFONT:
    return info ? info->font : 0;
  case DM_GETDEFID:
    if (info && info->defId)
      return MAKELRESULT(info->defId, DC_HASDEFID);
    return 0;
  case DM_SETDEFID:
    if (info)
      SetDefId(hDlg, info, (int16_t)wParam);
    return TRUE;
  case WM_NEXTDLGCTL: {
    HWND target;
    if (LOWORD(lParam))
      target = (HWND)wParam;
    else
      target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
    if (target && IsChild(hDlg, target))
      SetDialogFocus(hDlg, target);
    return 0;
  }
  default:
    return DefWindowProc(hDlg, msg, wParam, lParam);
  }
}

// The dialog procedure first, then the default handling: every message
// of a dialog, its first and last ones included (without state, only the
// default).
LRESULT Dialog(DialogInfo *info, HWND hDlg, UINT msg, WPARAM wParam,
               LPARAM lParam) {
  if (info && info->proc) {
    DLGPROC proc = info->proc;
    SetWindowLong(hDlg, DWL_MSGRESULT, 0);
    BOOL handled = proc(hDlg, msg, wParam, lParam);
    if (!IsWindow(hDlg) || msg == WM_INITDIALOG)
      return handled;
    if (ReturnsProcResult(msg) && handled)
      return handled;
    if (handled)
      return GetWindowLong(hDlg, DWL_MSGRESULT);
  }
  return DefaultDialogHandling(hDlg, msg, wParam, lParam);
}

LRESULT HandleDialog(DialogInfo &info, HWND hDlg, UINT msg, WPARAM wParam,
                     LPARAM lParam) {
  return Dialog(&info, hDlg, msg, wParam, lParam);
}

// A window the dialog manager did not create has no state; the dialog
// procedure of one it did sees WM_NCCREATE once the state is made.
struct DialogDefaultForm {
  using Result = LRESULT;
  static LRESULT Pass(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Dialog(FindDialog(hDlg), hDlg, msg, wParam, lParam);
  }
  static LRESULT Refuse(HWND) { return FALSE; }
};

std::unique_ptr<DialogInfo> TakePending(HWND hDlg, const CREATESTRUCT *cs) {
  (void)hDlg;
  (void)cs;
  if (!g_pending)
    return nullptr;
  auto info = std::make_unique<DialogInfo>(*g_pending);
  g_pending = nullptr;
  return info;
}

void DeleteDialogFont(const DialogInfo &info) {
  if (info.ownFont && info.font)
    DeleteObject(info.font);
}

// The dialog procedure sees WM_NCDESTROY while the state is still there.
void DropDialog(DialogInfo &info, HWND hDlg) {
  if (info.proc) {
    SetWindowLong(hDlg, DWL_MSGRESULT, 0);
    info.proc(hDlg, WM_NCDESTROY, 0, 0);
  }
  DeleteDialogFont(info);
}

} // namespace

DialogInfo *FindDialog(HWND hDlg) {
  return hDlg ? FindState(g_dialogClass, hDlg) : nullptr;
}

HWND DialogOfControl(HWND hwndCtl) {
  if (!hwndCtl || !(GetWindowLong(hwndCtl, GWL_STYLE) & WS_CHILD))
    return 0;
  HWND parent = GetParent(hwndCtl);
  return FindDialog(parent) ? parent : 0;
}

HWND CreateDialogWindow(const DialogInfo &info, const CREATESTRUCT &cs) {
  // A private class whose procedure keeps WM_NCDESTROY from DefDlgProc
  // leaves its state behind: it goes when the next dialog is made.
  auto &states = g_dialogClass.states;
  for (auto it = states.begin(); it != states.end();) {
    if (!IsWindow(it->first)) {
      DeleteDialogFont(*it->second);
      it = states.erase(it);
    } else {
      ++it;
    }
  }
  const DialogInfo *previous = g_pending;
  g_pending                  = &info;

  HWND hDlg = CreateWindowEx(
      cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y,
      cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  bool taken = g_pending == nullptr;
  g_pending  = previous;
  if (taken)
    return hDlg;
  if (!hDlg) {
    DeleteDialogFont(info);
    return 0;
  }
  // Its procedure kept WM_NCCREATE from DefDlgProc.
  states[hDlg] = std::make_unique<DialogInfo>(info);
  return hDlg;
}

void SetDialogFocus(HWND hDlg, HWND hwndCtl) {
  (void)hDlg;
  if (!hwndCtl)
    return;
  if (SendMessage(hwndCtl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(hwndCtl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SetFocus(hwndCtl);
}

// Moves only the visible default mark; info->defId stays as it is, so the mark can return. With OK
// as defId, focus on Help marks Help alone; going on to an edit field unmarks Help and marks OK
// again.
void CheckDefPushButton(HWND hDlg, HWND hwndOldFocus, HWND hwndNewFocus) {
  DialogInfo *info = FindDialog(hDlg);
  if (!info)
    return;
  bool newIsPush =
      hwndNewFocus && IsChild(hDlg, hwndNewFocus) && IsPushButton(hwndNewFocus);
  if (newIsPush) {
    // The focused push button is the default one meanwhile.
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      if (h != hwndNewFocus)
        SetButtonDefault(h, false);
    SetButtonDefault(hwndNewFocus, true);
    return;
  }
  if (hwndNewFocus && !IsChild(hDlg, hwndNewFocus))
    return; // focus left
  if (hwndOldFocus && IsPushButton(hwndOldFocus)) {
    HWND def = info->defId ? GetDlgItem(hDlg, info->defId) : 0;
    if (hwndOldFocus != def)
      SetButtonDefault(hwndOldFocus, false);
    if (def)
      SetButtonDefault(def, true);
  }
}

} // namespace win16::dlg

using namespace win16;
using namespace win16::dlg;

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StateDispatch<DialogInfo, DialogDefaultForm, g_dialogClass>(
      hDlg, msg, wParam, lParam);
}

namespace win16 {

bool IsDialogWindow(HWND hwnd) {
  return FindDialog(hwnd) != nullptr;
}

} // namespace win16
