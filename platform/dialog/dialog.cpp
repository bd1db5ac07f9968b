// dialog.cpp - the dialog manager: templates become windows, modal and
// modeless boxes, and the calls that address the controls of a dialog.
//
// Not implemented: dialog menus (a template's MENU is ignored), DS_SYSMODAL
// (treated as application modal), WS_CHILD dialogs inside other dialogs.
#include "dialog/dlgpriv.h"
#include "resources.h"
#include "user/user.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace win16::dlg {
namespace {

LRESULT StandardDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

struct RegisterDialogClass {
  RegisterDialogClass() {
    RegisterSystemClass(WIN16_DIALOG_CLASS, StandardDialogProc, CS_SAVEBITS,
                        DLGWINDOWEXTRA);
  }
} g_registerDialogClass;

// Measures a font the way Windows 3.1 takes dialog base units: the average
// width is the extent of the 52 letters A-Z a-z divided by 52, rounded to
// the nearest pixel; the height is tmHeight.
void MeasureFont(HFONT font, int *baseX, int *baseY) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  *baseX  = 8;
  *baseY  = 16;
  HDC hdc = CreateCompatibleDC(0);
  if (!hdc)
    return;
  HGDIOBJ old  = font ? SelectObject(hdc, font) : 0;
  DWORD extent = GetTextExtent(hdc, kLetters, 52);
  TEXTMETRIC tm{};
  if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0)
    *baseY = tm.tmHeight;
  if (LOWORD(extent) > 0)
    *baseX = (LOWORD(extent) + 26) / 52;
  if (*baseX < 1)
    *baseX = 1;
  if (old)
    SelectObject(hdc, old);
  DeleteDC(hdc);
}

// The one place where dialog units become pixels: position and size are
// each converted on their own, x * baseX / 4 and y * baseY / 8, truncated.
RECT DialogUnitsToPixels(const DialogInfo &info, int x, int y, int cx, int cy) {
  RECT rc;
  rc.left   = (int16_t)(x * info.baseX / 4);
  rc.top    = (int16_t)(y * info.baseY / 8);
  rc.right  = (int16_t)(rc.left + cx * info.baseX / 4);
  rc.bottom = (int16_t)(rc.top + cy * info.baseY / 8);
  return rc;
}

// Makes the client area exactly cx x cy, whatever the frame really is.
void FitClientArea(HWND hwnd, int cx, int cy) {
  RECT rcClient, rcWindow;
  GetClientRect(hwnd, &rcClient);
  if (rcClient.right == cx && rcClient.bottom == cy)
    return;
  GetWindowRect(hwnd, &rcWindow);
  int w = (rcWindow.right - rcWindow.left) + (cx - rcClient.right);
  int h = (rcWindow.bottom - rcWindow.top) + (cy - rcClient.bottom);
  SetWindowPos(hwnd, 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT CreateTemplateFont(const DialogTemplate *tmpl) {
  LOGFONT lf{};
  // Points at 96 pixels per inch, rounded: 8 points are 11 pixels.
  lf.lfHeight = (int16_t) - ((tmpl->pointSize * 96 + 36) / 72);
  // Dialog text is bold; DS_3DLOOK asks for the plain weight.
  lf.lfWeight = (tmpl->style & DS_3DLOOK) ? FW_NORMAL : FW_BOLD;
  snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", tmpl->faceName);
  return CreateFontIndirect(&lf);
}

// A box whose place would put part of it off the screen moves just far
// enough to be whole on it, as Windows moves it; the top-left corner is
// fixed last, so on a screen too small for the box it is the part shown.
void KeepOnScreen(int *x, int *y, int w, int h) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if (*x + w > cx)
    *x = cx - w;
  if (*y + h > cy)
    *y = cy - h;
  if (*x < 0)
    *x = 0;
  if (*y < 0)
    *y = 0;
}

// Creates the dialog window and its controls and sends WM_INITDIALOG.
// *infoOut stays valid while the window lives.
HWND CreateFromTemplate(HINSTANCE hInstance, const DialogTemplate *tmpl,
                        HWND owner, DLGPROC dlgProc, LPARAM lParamInit,
                        bool modal) {
  if (!tmpl)
    return 0;

  DialogInfo info;
  info.proc  = dlgProc;
  info.modal = modal;
  if ((tmpl->style & DS_SETFONT) && tmpl->pointSize > 0 && tmpl->faceName &&
      tmpl->faceName[0]) {
    info.font    = CreateTemplateFont(tmpl);
    info.ownFont = info.font != 0;
  }
  MeasureFont(info.font, &info.baseX, &info.baseY);

  // The template's size is the client area's; its position is the
  // window's, from the owner's client area (or the screen).
  RECT rc     = DialogUnitsToPixels(info, tmpl->x, tmpl->y, tmpl->cx, tmpl->cy);
  int clientW = rc.right - rc.left, clientH = rc.bottom - rc.top;
  POINT origin{0, 0};
  if (owner && !(tmpl->style & DS_ABSALIGN))
    ClientToScreen(owner, &origin);
  const char *className = tmpl->className && tmpl->className[0]
                              ? tmpl->className
                              : WIN16_DIALOG_CLASS;
  DWORD style           = tmpl->style & ~(DWORD)WS_VISIBLE;
  DWORD exStyle = (tmpl->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  // The window has its final size before WM_CREATE, so that a window
  // procedure centring itself there sees the right rectangle.
  RECT frame{0, 0, (int16_t)clientW, (int16_t)clientH};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  HWND parent = owner ? user::GetTopLevel(owner) : 0;
  if (owner && !parent)
    parent = owner;
  const char *caption = tmpl->caption ? tmpl->caption : "";
  int x = origin.x + rc.left, y = origin.y + rc.top;
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  if (!(style & WS_CHILD))
    KeepOnScreen(&x, &y, w, h);

  CREATESTRUCT cs{};
  cs.lpCreateParams = (void *)lParamInit;
  cs.hInstance      = hInstance;
  cs.hwndParent     = parent;
  cs.cy             = (int16_t)h;
  cs.cx             = (int16_t)w;
  cs.y              = (int16_t)y;
  cs.x              = (int16_t)x;
  cs.style          = (LONG)style;
  cs.lpszName       = caption;
  cs.lpszClass      = className;
  cs.dwExStyle      = exStyle;
  HWND hDlg         = CreateDialogWindow(info, cs);
  if (!hDlg)
    return 0;
  DialogInfo *dlg = FindDialog(hDlg);
  if (!dlg)
    return 0;
  FitClientArea(hDlg, clientW, clientH);
  if (dlg->font)
    SendMessage(hDlg, WM_SETFONT, dlg->font, FALSE);

  for (int i = 0; i < tmpl->controlCount; ++i) {
    const ControlTemplate &ct = tmpl->controls[i];
    RECT rcCtl = DialogUnitsToPixels(*dlg, ct.x, ct.y, ct.cx, ct.cy);
    HWND hCtl =
        CreateWindowEx(0, ct.className, ct.text ? ct.text : "",
                       ct.style | WS_CHILD, rcCtl.left, rcCtl.top,
                       rcCtl.right - rcCtl.left, rcCtl.bottom - rcCtl.top, hDlg,
                       (HMENU)(uint16_t)ct.id, hInstance, nullptr);
    if (!hCtl) {
      // As on Windows: a control that cannot be made fails the dialog.
      fprintf(stderr, "dialog: cannot create a control of class \"%s\"\n",
              ct.className ? ct.className : "");
      DestroyWindow(hDlg);
      return 0;
    }
    dlg = FindDialog(hDlg);
    if (!dlg)
      return 0;
    if (dlg->font)
      SendMessage(hCtl, WM_SETFONT, dlg->font, FALSE);
    if (!dlg->defId &&
        (SendMessage(hCtl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      dlg->defId = (uint16_t)ct.id;
  }

  HWND focus = GetNextDlgTabItem(hDlg, 0, FALSE);
  if (!focus)
    focus = GetWindow(hDlg, GW_CHILD);
  if (DialogInfo *d = FindDialog(hDlg))
    d->focusSaved = focus;
  LRESULT setFocus = SendMessage(hDlg, WM_INITDIALOG, focus, lParamInit);
  if (!IsWindow(hDlg))
    return 0;
  // TRUE: the dialog manager sets the focus; FALSE: the procedure did.
  if (setFocus) {
    focus = GetNextDlgTabItem(hDlg, 0, FALSE);
    if (focus) {
      if (DialogInfo *d = FindDialog(hDlg))
        d->focusSaved = focus;
      SetDialogFocus(hDlg, focus);
    }
  } else if (HWND f = GetFocus()) {
    if (DialogInfo *d = FindDialog(hDlg))
      if (IsChild(hDlg, f))
        d->focusSaved = f;
  }
  return hDlg;
}

} // namespace

// Runs the modal loop of a box made by CreateFromTemplate.
int RunModal(HWND hDlg, HWND owner) {
  HWND ownerTop = owner ? user::GetTopLevel(owner) : 0;
  if (ownerTop == 0)
    ownerTop = owner;
  DialogInfo *info = FindDialog(hDlg);
  if (info && !info->ended) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    UpdateWindow(hDlg);
  }
  bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
  if (ownerWasEnabled)
    EnableWindow(ownerTop, FALSE);

  int result = -1;
  MSG msg;
  for (;;) {
    info = FindDialog(hDlg);
    if (!info || !IsWindow(hDlg))
      break;
    if (info->ended) {
      result = info->result;
      break;
    }
    if (!GetMessage(&msg, 0, 0, 0)) {
      // WM_QUIT ends the box; the outer loop must see it too.
      PostQuitMessage((int)msg.wParam);
      if ((info = FindDialog(hDlg)) && info->ended)
        result = info->result;
      break;
    }
    if (!IsDialogMessage(hDlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // The owner comes back before the box goes, so it takes the activation.
  if (ownerWasEnabled && IsWindow(ownerTop))
    EnableWindow(ownerTop, TRUE);
  if (IsWindow(hDlg))
    DestroyWindow(hDlg);
  if (ownerTop && IsWindow(ownerTop))
    SetActiveWindow(ownerTop);
  return result;
}

} // namespace win16::dlg

using namespace win16;
using namespace win16::dlg;

namespace win16 {

int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate *tmpl,
                           HWND owner, DLGPROC dlgProc, LPARAM lParamInit) {
  try {
    HWND hDlg =
        CreateFromTemplate(hInstance, tmpl, owner, dlgProc, lParamInit, true);
    if (!hDlg)
      return -1;
    return RunModal(hDlg, owner);
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const DialogTemplate *tmpl,
                               HWND owner, DLGPROC dlgProc, LPARAM lParamInit) {
  try {
    HWND hDlg =
        CreateFromTemplate(hInstance, tmpl, owner, dlgProc, lParamInit, false);
    if (hDlg && (tmpl->style & WS_VISIBLE)) {
      ShowWindow(hDlg, SW_SHOWNORMAL);
      UpdateWindow(hDlg);
    }
    return hDlg;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HFONT GetDialogFont(HWND hDlg) {
  DialogInfo *info = FindDialog(hDlg);
  return info ? info->font : 0;
}

} // namespace win16

// ---------------------------------------------------------- public calls

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                  DLGPROC lpDialogFunc) {
  return CreateDialogParam(hInstance, lpTemplateName, hwndParent, lpDialogFunc,
                           0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName,
                       HWND hwndParent, DLGPROC lpDialogFunc,
                       LPARAM lParamInit) {
  const DialogTemplate *tmpl = FindDialogTemplate(lpTemplateName);
  if (!tmpl)
    return 0;
  return CreateDialogIndirectParam(hInstance, tmpl, hwndParent, lpDialogFunc,
                                   lParamInit);
}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
              DLGPROC lpDialogFunc) {
  return DialogBoxParam(hInstance, lpTemplateName, hwndParent, lpDialogFunc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                   DLGPROC lpDialogFunc, LPARAM lParamInit) {
  const DialogTemplate *tmpl = FindDialogTemplate(lpTemplateName);
  if (!tmpl)
    return -1;
  return DialogBoxIndirectParam(hInstance, tmpl, hwndParent, lpDialogFunc,
                                lParamInit);
}

void EndDialog(HWND hDlg, int nResult) {
  DialogInfo *info = FindDialog(hDlg);
  if (!info)
    return;
  info->ended  = true;
  info->result = nResult;
  // Wakes the modal loop, which may be waiting for input.
  PostMessage(hDlg, WM_NULL, 0, 0);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!hDlg)
    return 0;
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowWord(h, GWW_ID) == (WORD)nIDDlgItem)
      return h;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  if (!IsWindow(hwnd))
    return 0;
  return (int16_t)GetWindowWord(hwnd, GWW_ID);
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  if (HWND h = GetDlgItem(hDlg, nIDDlgItem))
    SendMessage(h, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : ""));
}

int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0)
    return 0;
  lpString[0] = '\0';
  HWND h      = GetDlgItem(hDlg, nIDDlgItem);
  if (!h)
    return 0;
  return (int)SendMessage(h, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

void SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char text[16];
  if (bSigned)
    snprintf(text, sizeof text, "%d", (int)(int16_t)uValue);
  else
    snprintf(text, sizeof text, "%u", (unsigned)uValue);
  SetDlgItemText(hDlg, nIDDlgItem, text);
}

// Leading and trailing blanks are allowed; anything else that is not a
// digit, or a value outside 16 bits, fails.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated,
                   BOOL bSigned) {
  if (lpTranslated)
    *lpTranslated = FALSE;
  char text[64];
  if (!GetDlgItem(hDlg, nIDDlgItem))
    return 0;
  GetDlgItemText(hDlg, nIDDlgItem, text, sizeof text);
  const char *p = text;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (bSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9')
    return 0;
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 65535)
      return 0;
  }
  while (*p == ' ' || *p == '\t')
    ++p;
  if (*p)
    return 0;
  if (negative)
    value = -value;
  if (bSigned ? (value < -32768 || value > 32767) : value > 65535)
    return 0;
  if (lpTranslated)
    *lpTranslated = TRUE;
  return (UINT)(uint16_t)value;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  HWND h = GetDlgItem(hDlg, nIDDlgItem);
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

void CheckRadioButton(HWND hDlg, int nIDFirst, int nIDLast, int nIDCheck) {
  if (!hDlg)
    return;
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    int id = (int16_t)GetWindowWord(h, GWW_ID);
    if (id >= nIDFirst && id <= nIDLast)
      SendMessage(h, BM_SETCHECK, id == nIDCheck ? 1 : 0, 0);
  }
}

void CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  SendDlgItemMessage(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return (UINT)SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0);
}

void MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!lpRect)
    return;
  DialogInfo info;
  if (DialogInfo *d = FindDialog(hDlg))
    info = *d;
  else {
    LONG units = GetDialogBaseUnits();
    info.baseX = LOWORD(units);
    info.baseY = HIWORD(units);
  }
  RECT topLeft = DialogUnitsToPixels(info, lpRect->left, lpRect->top, 0, 0);
  RECT bottomRight =
      DialogUnitsToPixels(info, lpRect->right, lpRect->bottom, 0, 0);
  SetRect(lpRect, topLeft.left, topLeft.top, bottomRight.left, bottomRight.top);
}

LONG GetDialogBaseUnits(void) {
  static int baseX = 0, baseY = 0;
  if (!baseX)
    MeasureFont(0, &baseX, &baseY);
  return MAKELONG(baseX, baseY);
}

namespace win16 {

void NotifyParent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent)
    return;
  SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
              MAKELPARAM(hwnd, code));
}

void RegisterSystemClass(const char *name, WNDPROCPTR proc, UINT style,
                         int cbWndExtra, LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style         = style;
  wc.lpfnWndProc   = proc;
  wc.cbWndExtra    = cbWndExtra;
  wc.hInstance     = 0;
  wc.hCursor       = 0;
  wc.lpszClassName = name;
  if (RegisterClass(&wc))
    user::SetSystemClassCursor(name, cursor);
}

} // namespace win16
