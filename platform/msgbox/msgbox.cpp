// msgbox.cpp - the windowed MessageBox: a modal box centred on the screen
// with the text, an optional icon and one row of buttons. Before the
// display runs the box falls back to one line on standard error.
//
// Not implemented: MB_SYSTEMMODAL and MB_TASKMODAL (application modal).
#include "dialog/dlgpriv.h"
#include "hooks.h"
#include "user/user.h"
#include "user/wndstate.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct Button {
  int id;
  const char *label;
};

struct MsgBox {
  std::string text;
  UINT type = MB_OK;
  std::vector<Button> buttons;
  int defaultIndex = 0;
  int escapeResult = 0; // what Esc and Close give; 0: they do nothing
  int iconX = 0, iconY = 0;
};

// Sets the buttons in the order they are shown, the answer for Esc, and the default button. Type
// values without a case of their own get a single OK button, which Esc answers too.
void ChooseButtons(MsgBox &box) {
  switch (box.type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    box.buttons      = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    box.escapeResult = IDCANCEL;
    break;
  case MB_ABORTRETRYIGNORE:
    box.buttons = {
        {IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    box.escapeResult = 0; // as on Windows, one of the three must be chosen
    break;
  case MB_YESNOCANCEL:
    box.buttons      = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    box.escapeResult = IDCANCEL;
    break;
  case MB_YESNO:
    box.buttons      = {{IDYES, "&Yes"}, {IDNO, "&No"}};
    box.escapeResult = IDNO;
    break;
  case MB_RETRYCANCEL:
    box.buttons      = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    box.escapeResult = IDCANCEL;
    break;
  default:
    box.buttons      = {{IDOK, "OK"}};
    box.escapeResult = IDOK;
    break;
  }
  int def = 0;
  // These bits of the type hold the MB_DEFBUTTON choice; any value other than the two tested
  // leaves the first button as default.
  if ((box.type & 0x0F00) == MB_DEFBUTTON2)
    def = 1;
  if ((box.type & 0x0F00) == MB_DEFBUTTON3)
    def = 2;
  // The default may not lie past the last button: MB_DEFBUTTON3 with OK and Cancel gives min(2, 1)
  // = 1, Cancel.
  box.defaultIndex = std::min(def, (int)box.buttons.size() - 1);
}

int ConsoleMessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  fprintf(stderr, "%s: %s\n", caption, text ? text : "");
  fflush(stderr);
  // Nobody can answer: the default button's answer.
  MsgBox box;
  // Only the type matters here: ChooseButtons derives the buttons and the default from it alone.
  box.type = type;
  ChooseButtons(box);
  return box.buttons[(size_t)box.defaultIndex].id;
}

constexpr int kIconSize = 32;

// Measures the text and labels first, derives all positions from them, then creates the controls
// and finally sizes the window around them. It also stores the icon's position, which PaintIcon
// reads later.
void Lay(HWND hDlg, MsgBox &box) {
  LONG units = GetDialogBaseUnits();
  // The dialog base units are the system font's average character width and its height, so the
  // layout scales with the font.
  int bx = LOWORD(units), by = HIWORD(units);
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  int margin  = bx * 2;
  bool icon   = (box.type & MB_ICONMASK) != 0;

  // The text wraps at about two thirds of the screen's width.
  int maxTextW = screenW * 2 / 3 - 2 * margin - (icon ? kIconSize + margin : 0);
  // Keeps room for about ten characters on a very narrow screen. At 640 wide with bx = 8 the width
  // is 426 - 32 = 394, or 346 beside an icon.
  if (maxTextW < bx * 10)
    maxTextW = bx * 10;
  RECT rcText;
  SetRect(&rcText, 0, 0, maxTextW, 0);
  HDC hdc    = GetDC(hDlg);
  int labelW = 0;
  if (hdc) {
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    if (!box.text.empty())
      DrawText(hdc, box.text.c_str(), (int)box.text.size(), &rcText,
               DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    for (const Button &b : box.buttons) {
      RECT rc;
      SetRect(&rc, 0, 0, 0, 0);
      std::string s = b.label;
      DrawText(hdc, s.c_str(), (int)s.size(), &rc, DT_CALCRECT | DT_SINGLELINE);
      labelW = std::max(labelW, (int)rc.right);
    }
    SelectObject(hdc, old);
    ReleaseDC(hDlg, hdc);
  }
  // DT_CALCRECT shrinks the rectangle to short text, but a single long word can push it past the
  // limit, hence the min. Empty text still takes one line of height.
  int textW = std::min<int>(rcText.right, maxTextW);
  int textH = std::max<int>(rcText.bottom, by);

  // All buttons share the width of the widest label plus padding, with a minimum: bx = 8 and a
  // label of 40 give max(80, 56) = 80.
  int btnW = std::max(bx * 10, labelW + 2 * bx);
  int btnH = by * 14 / 8;
  int gap  = bx * 2;
  int n    = (int)box.buttons.size();
  // Three buttons of 80 with gaps of 16 take 3 * 80 + 2 * 16 = 272.
  int rowW = n * btnW + (n - 1) * gap;

  int textX   = margin + (icon ? kIconSize + margin : 0);
  // The taller of text and icon sets the body's height and the other is centred in it: with a
  // margin of 16, one line of 16 beside the icon starts at 16 + (32 - 16) / 2 = 24.
  int bodyH   = std::max(textH, icon ? kIconSize : 0);
  int textY   = margin + (bodyH - textH) / 2;
  box.iconX   = margin;
  box.iconY   = margin + (bodyH - kIconSize) / 2;
  int rowY    = margin + bodyH + margin;
  int clientW = std::max(textX + textW + margin, rowW + 2 * margin);
  int clientH = rowY + btnH + margin * 3 / 4;

  CreateWindow("STATIC", box.text.c_str(),
               WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textX, textY,
               textW, textH, hDlg, (HMENU)0xFFFF, 0, nullptr);
  int x          = (clientW - rowW) / 2;
  HWND defButton = 0;
  for (int i = 0; i < n; ++i) {
    const Button &b = box.buttons[(size_t)i];
    // WS_GROUP on the first button alone makes the row one group for the arrow keys.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == box.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND h = CreateWindow("BUTTON", b.label, style, x, rowY, btnW, btnH, hDlg,
                          (HMENU)(uint16_t)b.id, 0, nullptr);
    if (i == box.defaultIndex)
      defButton = h;
    x += btnW + gap;
  }
  // Tells the dialog which button Enter presses; BS_DEFPUSHBUTTON alone only draws the heavier
  // border.
  SendMessage(hDlg, DM_SETDEFID,
              (WPARAM)box.buttons[(size_t)box.defaultIndex].id, 0);

  // Size the frame around the client area and centre the box.
  RECT rcWindow, rcClient;
  GetWindowRect(hDlg, &rcWindow);
  GetClientRect(hDlg, &rcClient);
  // Window size minus client size is what the frame and caption take up; a client rectangle starts
  // at 0, so its right and bottom are its size.
  int w = clientW + (rcWindow.right - rcWindow.left) - rcClient.right;
  int h = clientH + (rcWindow.bottom - rcWindow.top) - rcClient.bottom;
  SetWindowPos(hDlg, 0, (screenW - w) / 2, (screenH - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (defButton) {
    if (win16::dlg::DialogInfo *info = win16::dlg::FindDialog(hDlg))
      info->focusSaved = defButton;
    SetFocus(defButton);
  }
}

void FillCircle(HDC hdc, int x, int y, COLORREF fill, COLORREF edge) {
  HBRUSH brush     = CreateSolidBrush(fill);
  HPEN pen         = CreatePen(PS_SOLID, 1, edge);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  HGDIOBJ oldPen   = SelectObject(hdc, pen);
  Ellipse(hdc, x, y, x + kIconSize, y + kIconSize);
  // The old objects go back in first, because a brush or pen must not be deleted while it is
  // selected into a device context.
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Glyph(HDC hdc, int x, int y, const char *text, COLORREF color) {
  RECT rc;
  SetRect(&rc, x, y, x + kIconSize, y + kIconSize);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, color);
  HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DrawText(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(hdc, old);
}

// Simple drawings in the spirit of the Windows 3.1 icons.
void PaintIcon(HDC hdc, const MsgBox &box) {
  int x = box.iconX, y = box.iconY;
  switch (box.type & MB_ICONMASK) {
  case MB_ICONHAND:
    FillCircle(hdc, x, y, RGB(255, 0, 0), RGB(0, 0, 0));
    Glyph(hdc, x, y, "X", RGB(255, 255, 255));
    break;
  case MB_ICONQUESTION:
    FillCircle(hdc, x, y, RGB(255, 255, 255), RGB(0, 0, 128));
    Glyph(hdc, x, y, "?", RGB(0, 0, 128));
    break;
  case MB_ICONEXCLAMATION:
    FillCircle(hdc, x, y, RGB(255, 255, 0), RGB(0, 0, 0));
    Glyph(hdc, x, y, "!", RGB(0, 0, 0));
    break;
  case MB_ICONASTERISK:
    FillCircle(hdc, x, y, RGB(0, 0, 255), RGB(0, 0, 0));
    Glyph(hdc, x, y, "i", RGB(255, 255, 255));
    break;
  }
}

// The box's own copy of what WindowedMessageBox asks for.
std::unique_ptr<MsgBox> CreateBox(HWND hDlg, const CREATESTRUCT *cs) {
  (void)hDlg;
  if (!cs || !cs->lpCreateParams)
    return nullptr;
  return std::make_unique<MsgBox>(*(const MsgBox *)cs->lpCreateParams);
}

BOOL HandleBox(MsgBox &box, HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (msg) {
  case WM_INITDIALOG:
    Lay(hDlg, box);
    return FALSE; // the default button has the focus
  case WM_PAINT: {
    // Returns before BeginPaint, so that a box without an icon leaves the message to the default
    // handling.
    if (!(box.type & MB_ICONMASK))
      return FALSE;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    PaintIcon(hdc, box);
    EndPaint(hDlg, &ps);
    return TRUE;
  }
  case WM_COMMAND: {
    int id = (int16_t)wParam;
    for (const Button &b : box.buttons)
      if (b.id == id) {
        EndDialog(hDlg, id);
        return TRUE;
      }
    // Reached only when no button has this ID. In a Yes/No box Esc arrives as IDCANCEL and ends it
    // with IDNO; in Abort/Retry/Ignore escapeResult is 0 and the box stays open.
    if (id == IDCANCEL && box.escapeResult)
      EndDialog(hDlg, box.escapeResult);
    return TRUE;
  }
  }
  return FALSE;
}

// The box's end when memory ran out: no button's ID, and not the -1 of a
// box that could not be made, which the console answers instead.
constexpr int kOutOfMemory = -2;

void BoxOutOfMemory(MsgBox &box, HWND hDlg) {
  (void)box;
  EndDialog(hDlg, kOutOfMemory);
}

win16::StateClass<MsgBox, BOOL> g_boxClass = {
    CreateBox, HandleBox, nullptr, BoxOutOfMemory, TRUE, {}};

int WindowedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!caption)
    caption = "Error";
  if (!win16::user::DisplayStarted())
    return ConsoleMessageBox(text, caption, type);
  try {
    MsgBox box;
    box.text = text ? text : "";
    box.type = type;
    ChooseButtons(box);

    win16::DialogTemplate tmpl{};
    tmpl.name      = "";
    tmpl.style     = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tmpl.x         = 0;
    tmpl.y         = 0;
    // Provisional size; Lay replaces it, along with the position, during WM_INITDIALOG.
    tmpl.cx        = 100;
    tmpl.cy        = 40;
    tmpl.menu      = "";
    tmpl.className = "";
    tmpl.caption   = caption;
    tmpl.faceName  = "";
    // A handle that names no window is dropped, so the box opens without an owner.
    if (owner && !IsWindow(owner))
      owner = 0;
    // The address of box travels as the init parameter to CreateBox, which copies it. The call is
    // modal, so box outlives the dialog.
    int result = win16::DialogBoxIndirectParam(
        0, &tmpl, owner, win16::StateDlgProc<MsgBox, g_boxClass>, (LPARAM)&box);
    // Must come before the next test: -2 is also below 0 and would otherwise be answered on the
    // console.
    if (result == kOutOfMemory)
      return 0;
    if (result <= 0)
      return ConsoleMessageBox(text, caption, type);
    return result;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

struct InstallHook {
  // Runs during static initialisation, so the hook is in place before the program's own code
  // starts.
  InstallHook() { win16::hooks::messageBox = WindowedMessageBox; }
} g_installHook;

} // namespace
