// isdlgmsg.cpp - the dialog keyboard: IsDialogMessage with Tab, arrows,
// Enter, Esc and mnemonics, and the walks over tab stops and groups.
//
// Not implemented: WM_MENUCHAR, DS_NOIDLEMSG, nested (DS_CONTROL) dialogs.
#include "dialog/dlgpriv.h"
#include "user/user.h"

#include <string>
#include <vector>

namespace win16::dlg {
namespace {

// Decides what a keyboard message means to a dialog before the focused control sees it.
// IsDialogMessage asks the target control with WM_GETDLGCODE which keys it wants for itself, then
// turns the rest into focus moves, WM_COMMAND or button clicks. What it does not use up, it
// translates and dispatches itself. The walks work on a list of the dialog's direct children in
// window order, taken anew for each search, so that order decides Tab, arrow and mnemonic results
// alike.
std::vector<HWND> Children(HWND hDlg) {
  std::vector<HWND> list;
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    list.push_back(h);
  return list;
}

DWORD StyleOf(HWND h) {
  return (DWORD)GetWindowLong(h, GWL_STYLE);
}

// The control's own style counts, so that a dialog that is still hidden
// finds its first tab stop.
bool CanTakeFocus(HWND h) {
  DWORD style = StyleOf(h);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

int IndexOf(const std::vector<HWND> &list, HWND h) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == h)
      return (int)i;
  return -1;
}

// Clicks a button as the user would; for other controls only the focus
// moves. A static's mnemonic gives the focus to the control after it.
void ActivateMnemonic(HWND hDlg, const std::vector<HWND> &list, int index) {
  HWND h        = list[(size_t)index];
  LRESULT code  = SendMessage(h, WM_GETDLGCODE, 0, 0);
  bool isStatic = (code & DLGC_STATIC) != 0;
  if (isStatic) {
    // The search runs forward only and does not wrap, so a label with no usable control after it
    // does nothing. Hidden, disabled and static windows are passed over.
    for (size_t i = (size_t)index + 1; i < list.size(); ++i) {
      HWND next = list[i];
      if (!CanTakeFocus(next))
        continue;
      if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)
        continue;
      SetDialogFocus(hDlg, next);
      return;
    }
    return;
  }
  if (!IsWindowEnabled(h))
    return;
  if (code & DLGC_BUTTON) {
    // Push buttons are clicked without taking the focus here; check boxes and radio buttons get it
    // before their click.
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
      SetDialogFocus(hDlg, h);
    SendMessage(h, WIN16_BM_CLICK, 0, 0);
    return;
  }
  SetDialogFocus(hDlg, h);
}

bool HandleMnemonic(HWND hDlg, HWND focus, WPARAM ch) {
  unsigned key = user::FoldKey(ch);
  if (!key || key == ' ')
    return false;
  std::vector<HWND> list = Children(hDlg);
  if (list.empty())
    return false;
  // The walk begins after the focused control and reaches that control last, so repeated presses
  // cycle through controls sharing a letter. With five children and the focus on 2 the order is 3,
  // 4, 0, 1, 2; a focus not in the list gives -1 and starts at 0.
  int start = IndexOf(list, focus);
  for (size_t step = 1; step <= list.size(); ++step) {
    int i  = (int)(((size_t)(start + 1) + step - 1) % list.size());
    HWND h = list[(size_t)i];
    if (!(StyleOf(h) & WS_VISIBLE))
      continue;
    // The bit 0x80 means SS_NOPREFIX for statics only; other classes use it differently, hence the
    // second test.
    if (StyleOf(h) & 0x80 /* SS_NOPREFIX */ &&
        (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
      continue;
    if (user::MnemonicOf(user::WindowText(h)) == key) {
      // A match ends the search even when the control is disabled: the key then counts as handled
      // though nothing happens.
      ActivateMnemonic(hDlg, list, i);
      return true;
    }
  }
  return false;
}

void PressDefaultButton(HWND hDlg, HWND focus) {
  LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
  // A focused default push button wins over the dialog's default ID. When it is disabled, Enter
  // does nothing.
  if ((code & DLGC_DEFPUSHBUTTON) && IsChild(hDlg, focus)) {
    if (IsWindowEnabled(focus))
      SendMessage(hDlg, WM_COMMAND, (WPARAM)GetDlgCtrlID(focus),
                  MAKELPARAM(focus, BN_CLICKED));
    return;
  }
  LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    // The cast restores the sign of an ID: 0xFFFF must be looked up as -1, not 65535. If no such
    // control exists the command is still sent, with a null handle; only a disabled one beeps.
    HWND button = GetDlgItem(hDlg, (int16_t)LOWORD(def));
    if (button && !IsWindowEnabled(button)) {
      MessageBeep(0);
      return;
    }
    SendMessage(hDlg, WM_COMMAND, LOWORD(def), MAKELPARAM(button, BN_CLICKED));
    return;
  }
  SendMessage(hDlg, WM_COMMAND, IDOK,
              MAKELPARAM(GetDlgItem(hDlg, IDOK), BN_CLICKED));
}

void MoveInGroup(HWND hDlg, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(hDlg, focus, previous);
  if (!next || next == focus)
    return;
  LRESULT code = SendMessage(next, WM_GETDLGCODE, 0, 0);
  SetDialogFocus(hDlg, next);
  // An automatic radio button is chosen by moving onto it; a plain one
  // only takes the focus.
  if ((code & DLGC_RADIOBUTTON) &&
      ButtonType(StyleOf(next)) == BS_AUTORADIOBUTTON &&
      SendMessage(next, BM_GETCHECK, 0, 0) == 0)
    SendMessage(next, WIN16_BM_CLICK, 0, 0);
}

} // namespace
} // namespace win16::dlg

using namespace win16;
using namespace win16::dlg;

// TRUE means the message belonged to the dialog and is finished with, even if it was merely
// dispatched, so the caller must not dispatch it again.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  if (!hDlg || !lpMsg || !IsWindow(hDlg))
    return FALSE;
  HWND target = lpMsg->hwnd;
  if (target != hDlg && !IsChild(hDlg, target))
    return FALSE;

  switch (lpMsg->message) {
  case WM_KEYDOWN: {
    LRESULT code =
        SendMessage(target, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
    // This break, like those in the key cases below, leads to the normal dispatch at the end,
    // which hands the key to the control.
    if (code & DLGC_WANTALLKEYS)
      break;
    switch (lpMsg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB)
        break;
      SendMessage(hDlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                  0);
      return TRUE;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS)
        break;
      MoveInGroup(hDlg, target,
                  lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
      return TRUE;
    case VK_ESCAPE:
      SendMessage(hDlg, WM_COMMAND, IDCANCEL,
                  MAKELPARAM(GetDlgItem(hDlg, IDCANCEL), BN_CLICKED));
      return TRUE;
    case VK_RETURN:
      PressDefaultButton(hDlg, GetFocus());
      return TRUE;
    }
    break;
  }
  case WM_CHAR: {
    LRESULT code =
        SendMessage(target, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
    if (code & DLGC_WANTALLKEYS)
      break;
    // The characters of Enter, Esc and Tab were handled as keys.
    if (lpMsg->wParam == '\r' || lpMsg->wParam == 0x1B)
      return TRUE;
    if (lpMsg->wParam == '\t') {
      if (code & DLGC_WANTTAB)
        break;
      return TRUE;
    }
    if (code & DLGC_WANTCHARS)
      break;
    if (HandleMnemonic(hDlg, target, lpMsg->wParam))
      return TRUE;
    break;
  }
  case WM_SYSCHAR:
    if (HandleMnemonic(hDlg, target, lpMsg->wParam))
      return TRUE;
    break;
  }
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> list = Children(hDlg);
  if (list.empty())
    return 0;
  int n     = (int)list.size();
  int start = IndexOf(list, hCtl);
  // Chosen so that the first step lands on child 0 going forward, or on the last child going back.
  if (start < 0)
    start = bPrevious ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    // In C++ the remainder of a negative number is negative, so n is added: from 0 back one in
    // four gives -1, then 3. The last step tests the starting control itself.
    int i  = bPrevious ? ((start - step) % n + n) % n : (start + step) % n;
    HWND h = list[(size_t)i];
    if ((StyleOf(h) & WS_TABSTOP) && CanTakeFocus(h))
      return h;
  }
  return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> list = Children(hDlg);
  if (list.empty())
    return 0;
  int index = IndexOf(list, hCtl);
  if (index < 0)
    index = 0;
  // A group runs from the nearest WS_GROUP child at or before the control up to the next one. With
  // the style on children 2 and 5 and the control at 4, first is 2, end is 5 and size is 3; one
  // step forward gives offset 0, back to child 2.
  int first = index;
  while (first > 0 && !(StyleOf(list[(size_t)first]) & WS_GROUP))
    --first;
  int end = index + 1;
  while (end < (int)list.size() && !(StyleOf(list[(size_t)end]) & WS_GROUP))
    ++end;
  int size = end - first;
  for (int step = 1; step <= size; ++step) {
    int offset = bPrevious ? ((index - first - step) % size + size) % size
                           : (index - first + step) % size;
    HWND h     = list[(size_t)(first + offset)];
    if (CanTakeFocus(h))
      return h;
  }
  return hCtl ? hCtl : list[(size_t)index];
}
