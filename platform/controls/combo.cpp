// combo.cpp - the COMBOBOX control, as a drop-down list.
//
// Not done: CBS_SIMPLE and CBS_DROPDOWN (their edit field); every combo
// box behaves as CBS_DROPDOWNLIST. No owner-drawn items.
//
// The box shows the selected item and an arrow button; the list itself
// is a "ComboLBox" popup that opens below the box (above it when the
// screen ends) and holds the mouse capture while it is open. Like
// Windows, the template's height is the height of the open list: the box
// shrinks itself to one line when it is created.
#include "controls/controls.h"
#include "win16.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace win16::controls;

namespace {

// The state of one combo box.
struct Combo {
  HWND list         = 0;
  bool dropped      = false;
  bool focus        = false;
  bool reactivating = false; // taking the activation back from the list
  int openSel       = -1;    // the selection when the list opened
  HFONT font        = 0;
  int itemHeight    = 16;
  int dropHeight    = 100; // the template's height: box and open list
  DWORD style       = 0;
};

int FieldHeight(const Combo &c) {
  return c.itemHeight + 6;
}

int ButtonWidth() {
  return GetSystemMetrics(SM_CXVSCROLL);
}

// ------------------------------------------------------------ the class

// A new window's state, from its CREATESTRUCT.
std::unique_ptr<Combo> CreateCombo(HWND hwnd, const CREATESTRUCT *cs) {
  auto c = std::make_unique<Combo>();
  if (cs) {
    c->style      = (DWORD)cs->style;
    c->dropHeight = cs->cy;
  }
  // WS_VSCROLL of a combo box is for its list; the box has no bar.
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  if (style & (WS_VSCROLL | WS_HSCROLL))
    SetWindowLong(hwnd, GWL_STYLE, (LONG)(style & ~(WS_VSCROLL | WS_HSCROLL)));
  return c;
}

void ComboOutOfMemory(Combo &c, HWND hwnd) {
  (void)c;
  NotifyParent(hwnd, (WORD)CBN_ERRSPACE);
}

LRESULT HandleCombo(Combo &c, HWND hwnd, UINT msg, WPARAM wParam,
                    LPARAM lParam);

StateClass<Combo> g_comboClass = {CreateCombo,      HandleCombo, nullptr,
                                  ComboOutOfMemory, CB_ERR,      {}};

// ------------------------------------------------------ the procedure

// The combo box messages its list answers, with the list message, which
// parameters go with it, whether the box shows the change, and whether
// the box answers 0 rather than the list's result.
enum : unsigned { kWParam = 1, kLParam = 2, kRepaint = 4, kAnswerZero = 8 };

struct ListForward {
  UINT cb, lb;
  unsigned how;
};

const ListForward kListForwards[] = {
    {CB_ADDSTRING, LB_ADDSTRING, kLParam},
    {CB_INSERTSTRING, LB_INSERTSTRING, kWParam | kLParam},
    {CB_DELETESTRING, LB_DELETESTRING, kWParam | kLParam | kRepaint},
    {CB_RESETCONTENT, LB_RESETCONTENT, kRepaint | kAnswerZero},
    {CB_GETCOUNT, LB_GETCOUNT, 0},
    {CB_GETCURSEL, LB_GETCURSEL, 0},
    {CB_SETCURSEL, LB_SETCURSEL, kWParam | kRepaint},
    {CB_GETLBTEXT, LB_GETTEXT, kWParam | kLParam},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN, kWParam | kLParam},
    {CB_FINDSTRING, LB_FINDSTRING, kWParam | kLParam},
    {CB_SELECTSTRING, LB_SELECTSTRING, kWParam | kLParam | kRepaint},
    {CB_GETITEMDATA, LB_GETITEMDATA, kWParam | kLParam},
    {CB_SETITEMDATA, LB_SETITEMDATA, kWParam | kLParam},
};

void Paint(Combo &c, HWND hwnd);
void OpenList(Combo &c, HWND hwnd);
// How an open list ends: with a choice (Enter, a click on an entry), or
// without one (Esc, a click elsewhere, the focus or activation lost),
// which puts the selection back as it was when the list opened. F4 and
// Alt+Up keep a selection the keyboard moved, as Enter does.
enum class Close { Cancel, Choose, Toggle };
void CloseList(Combo &c, HWND hwnd, Close how = Close::Cancel);
void ToggleList(Combo &c, HWND hwnd, Close how);
std::string SelectedText(const Combo &c);
LRESULT HandleCreate(Combo &c, HWND hwnd);
LRESULT HandleDestroy(Combo &c);
LRESULT HandleSetFont(Combo &c, HWND hwnd, WPARAM font, bool redraw);
LRESULT HandleGetText(Combo &c, size_t size, char *out);
LRESULT HandleSetFocus(Combo &c, HWND hwnd);
LRESULT HandleKillFocus(Combo &c, HWND hwnd, HWND gaining);
LRESULT HandleEnable(Combo &c, HWND hwnd, bool enable);
LRESULT HandleLButtonDown(Combo &c, HWND hwnd);
LRESULT HandleKeyDown(Combo &c, HWND hwnd, WPARAM vk, LPARAM lParam);
LRESULT HandleChar(Combo &c, WPARAM ch, LPARAM lParam);
LRESULT HandleListCommand(Combo &c, HWND hwnd, HWND from, WORD code);
LRESULT HandleListActivated(Combo &c, HWND hwnd);
LRESULT ForwardToList(Combo &c, HWND hwnd, UINT msg, WPARAM wParam,
                      LPARAM lParam);

LRESULT HandleCombo(Combo &c, HWND hwnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) {
  switch (msg) {
  case WM_CREATE:
    return HandleCreate(c, hwnd);
  case WM_DESTROY:
    return HandleDestroy(c);
  case WM_PAINT:
    Paint(c, hwnd);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_SETFONT:
    return HandleSetFont(c, hwnd, wParam, LOWORD(lParam) != 0);
  case WM_GETFONT:
    return c.font;
  case WM_GETTEXT:
    return HandleGetText(c, (size_t)wParam, (char *)lParam);
  case WM_GETTEXTLENGTH:
    return (LRESULT)SelectedText(c).size();
  case WM_GETDLGCODE:
    // While open it keeps Enter and Esc from the dialog manager.
    return c.dropped ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS
                     : DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFOCUS:
    return HandleSetFocus(c, hwnd);
  case WM_KILLFOCUS:
    return HandleKillFocus(c, hwnd, (HWND)wParam);
  case WM_ENABLE:
    return HandleEnable(c, hwnd, wParam != 0);
  case WM_CANCELMODE:
    CloseList(c, hwnd);
    return 0;
  case CBM_LISTENDED:
    CloseList(c, hwnd, wParam ? Close::Choose : Close::Cancel);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    return HandleLButtonDown(c, hwnd);
  case WM_SYSKEYDOWN:
    if (wParam == VK_DOWN || wParam == VK_UP) {
      ToggleList(c, hwnd, Close::Toggle);
      return 0;
    }
    break;
  case WM_MOUSEWHEEL:
    // The wheel comes to the box, which has the focus; its open list
    // scrolls. A closed box passes it on to its parent.
    if (c.dropped && c.list)
      return SendMessage(c.list, WM_MOUSEWHEEL, wParam, lParam);
    break;
  case WM_KEYDOWN:
    return HandleKeyDown(c, hwnd, wParam, lParam);
  case WM_CHAR:
    return HandleChar(c, wParam, lParam);
  case WM_COMMAND:
    return HandleListCommand(c, hwnd, (HWND)LOWORD(lParam), HIWORD(lParam));
  case CBM_LISTACTIVATED:
    return HandleListActivated(c, hwnd);
  case CB_SHOWDROPDOWN:
    if (wParam)
      OpenList(c, hwnd);
    else
      CloseList(c, hwnd);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return c.dropped;
  default:
    break;
  }
  return ForwardToList(c, hwnd, msg, wParam, lParam);
}

// ------------------------------------------------------------- helpers

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND p = GetParent(hwnd);
    if (!p)
      break;
    hwnd = p;
  }
  return hwnd;
}

void FitField(Combo &c, HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  SetWindowPos(hwnd, 0, 0, 0, rc.right - rc.left, FieldHeight(c),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CloseList(Combo &c, HWND hwnd, Close how) {
  if (!c.dropped)
    return;
  int sel = (int)SendMessage(c.list, LB_GETCURSEL, 0, 0);
  bool chosen =
      how == Close::Choose || (how == Close::Toggle && sel != c.openSel);
  if (!chosen && sel != c.openSel) {
    // Told while the list is still open, so that a parent that acts only
    // on a choice lets the way back pass.
    SendMessage(c.list, LB_SETCURSEL, (WPARAM)c.openSel, 0);
    NotifyParent(hwnd, CBN_SELCHANGE);
  }
  c.dropped = false;
  if (GetCapture() == c.list)
    ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyParent(hwnd, CBN_CLOSEUP);
}

void OpenList(Combo &c, HWND hwnd) {
  if (c.dropped || !c.list)
    return;
  NotifyParent(hwnd, CBN_DROPDOWN);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int count  = (int)SendMessage(c.list, LB_GETCOUNT, 0, 0);
  int border = 2 * GetSystemMetrics(SM_CYBORDER);
  int height = c.dropHeight - FieldHeight(c);
  int rows   = std::max(1, std::min(count, height / std::max(1, c.itemHeight)));
  height     = rows * c.itemHeight + border;
  int y      = rc.bottom;
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && rc.top - height >= 0)
    y = rc.top - height;
  c.dropped = true;
  SetWindowPos(c.list, HWND_TOP, rc.left, y, rc.right - rc.left, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  int sel   = (int)SendMessage(c.list, LB_GETCURSEL, 0, 0);
  c.openSel = sel;
  SendMessage(c.list, LB_SETCURSEL, (WPARAM)sel, 0);
  SendMessage(c.list, LBM_SETCOMBO, 0, (LPARAM)hwnd);
  SetCapture(c.list);
  InvalidateRect(hwnd, nullptr, FALSE);
}

std::string SelectedText(const Combo &c) {
  int sel = (int)SendMessage(c.list, LB_GETCURSEL, 0, 0);
  if (sel < 0)
    return {};
  int len = (int)SendMessage(c.list, LB_GETTEXTLEN, (WPARAM)sel, 0);
  if (len < 0)
    return {};
  std::string s((size_t)len + 1, '\0');
  SendMessage(c.list, LB_GETTEXT, (WPARAM)sel, (LPARAM)&s[0]);
  s.resize((size_t)len);
  return s;
}

// ------------------------------------------------------------ painting

void DrawButton(HDC hdc, const RECT &r, bool pressed) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (face) {
    FillRect(hdc, &r, face);
    DeleteObject(face);
  }
  HPEN white  = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(hdc, pressed ? shadow : white);
  MoveTo(hdc, r.left, r.bottom - 1);
  LineTo(hdc, r.left, r.top);
  LineTo(hdc, r.right - 1, r.top);
  if (!pressed) {
    SelectObject(hdc, shadow);
    MoveTo(hdc, r.right - 1, r.top);
    LineTo(hdc, r.right - 1, r.bottom - 1);
    LineTo(hdc, r.left - 1, r.bottom - 1);
    MoveTo(hdc, r.right - 2, r.top + 1);
    LineTo(hdc, r.right - 2, r.bottom - 2);
    LineTo(hdc, r.left, r.bottom - 2);
  }
  SelectObject(hdc, old);
  if (white)
    DeleteObject(white);
  if (shadow)
    DeleteObject(shadow);

  // The arrow of Windows 3.1: a small triangle above a bar.
  int cx     = (r.left + r.right) / 2 + (pressed ? 1 : 0);
  int cy     = (r.top + r.bottom) / 2 - 2 + (pressed ? 1 : 0);
  HPEN black = (HPEN)GetStockObject(BLACK_PEN);
  old        = SelectObject(hdc, black);
  for (int i = 0; i < 4; ++i) {
    MoveTo(hdc, cx - 3 + i, cy + i);
    LineTo(hdc, cx + 4 - i, cy + i);
  }
  MoveTo(hdc, cx - 3, cy + 6);
  LineTo(hdc, cx + 4, cy + 6);
  SelectObject(hdc, old);
}

void Paint(Combo &c, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc)
    return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(c.font));
  FillControlBackground(hwnd, GetParent(hwnd), hdc, rc, CTLCOLOR_LISTBOX);
  COLORREF text =
      IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  FrameRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));

  RECT button;
  SetRect(&button, rc.right - ButtonWidth(), rc.top + 1, rc.right - 1,
          rc.bottom - 1);
  DrawButton(hdc, button, c.dropped);
  // A black line parts the button from the text field.
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  MoveTo(hdc, button.left - 1, rc.top);
  LineTo(hdc, button.left - 1, rc.bottom);
  SelectObject(hdc, oldPen);

  RECT field;
  SetRect(&field, rc.left + 2, rc.top + 2, button.left - 3, rc.bottom - 2);
  std::string s = SelectedText(c);
  bool hot      = c.focus && !c.dropped;
  if (hot) {
    HBRUSH hil = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    if (hil) {
      FillRect(hdc, &field, hil);
      DeleteObject(hil);
    }
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, text);
  RECT tr = field;
  tr.left += 1;
  DrawText(hdc, s.c_str(), (int)s.size(), &tr,
           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (hot)
    DrawFocusRect(hdc, &field);
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

void ToggleList(Combo &c, HWND hwnd, Close how) {
  if (c.dropped)
    CloseList(c, hwnd, how);
  else
    OpenList(c, hwnd);
}

// Keys that change the selection go to the list, open or closed.
bool IsListKey(WPARAM vk) {
  return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
         vk == VK_HOME || vk == VK_END;
}

// ------------------------------------------------------------- messages

LRESULT HandleCreate(Combo &c, HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  DWORD ls =
      WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  if (c.style & CBS_SORT)
    ls |= LBS_SORT;
  c.list =
      CreateWindow(WIN16_COMBOLBOX_CLASS, "", ls, rc.left, rc.bottom,
                   std::max(1, rc.right - rc.left), std::max(1, c.dropHeight),
                   TopLevelOf(hwnd), 0, 0, nullptr);
  if (!c.list)
    return -1;
  SendMessage(c.list, LBM_SETCOMBO, 0, (LPARAM)hwnd);
  c.itemHeight = LineHeight(hwnd, c.font);
  FitField(c, hwnd);
  return 0;
}

LRESULT HandleDestroy(Combo &c) {
  if (c.list) {
    if (GetCapture() == c.list)
      ReleaseCapture();
    DestroyWindow(c.list);
    c.list = 0;
  }
  return 0;
}

LRESULT HandleSetFont(Combo &c, HWND hwnd, WPARAM font, bool redraw) {
  c.font       = (HFONT)font;
  c.itemHeight = LineHeight(hwnd, c.font);
  if (c.list)
    SendMessage(c.list, WM_SETFONT, font, 0);
  FitField(c, hwnd);
  if (redraw)
    InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT HandleGetText(Combo &c, size_t size, char *out) {
  if (!size || !out)
    return 0;
  std::string s = SelectedText(c);
  size_t n      = std::min<size_t>(s.size(), size - 1);
  std::copy(s.begin(), s.begin() + n, out);
  out[n] = '\0';
  return (LRESULT)n;
}

LRESULT HandleSetFocus(Combo &c, HWND hwnd) {
  c.focus = true;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, CBN_SETFOCUS);
  return 0;
}

LRESULT HandleKillFocus(Combo &c, HWND hwnd, HWND gaining) {
  // The focus moving into the open list is no reason to close it.
  if (c.dropped && (gaining == c.list || c.reactivating))
    return 0;
  CloseList(c, hwnd);
  c.focus = false;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, CBN_KILLFOCUS);
  return 0;
}

LRESULT HandleEnable(Combo &c, HWND hwnd, bool enable) {
  if (!enable)
    CloseList(c, hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT HandleLButtonDown(Combo &c, HWND hwnd) {
  if (!c.focus)
    SetFocus(hwnd);
  ToggleList(c, hwnd, Close::Cancel);
  return 0;
}

LRESULT HandleKeyDown(Combo &c, HWND hwnd, WPARAM vk, LPARAM lParam) {
  if (vk == VK_F4 ||
      ((vk == VK_DOWN || vk == VK_UP) && GetKeyState(VK_MENU) < 0)) {
    ToggleList(c, hwnd, Close::Toggle);
    return 0;
  }
  if (c.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseList(c, hwnd, vk == VK_RETURN ? Close::Choose : Close::Cancel);
    return 0;
  }
  if (IsListKey(vk))
    SendMessage(c.list, WM_KEYDOWN, vk, lParam);
  return 0;
}

LRESULT HandleChar(Combo &c, WPARAM ch, LPARAM lParam) {
  if (ch == VK_RETURN || ch == VK_ESCAPE)
    return 0;
  SendMessage(c.list, WM_CHAR, ch, lParam);
  return 0;
}

// A notification from the drop-down list.
LRESULT HandleListCommand(Combo &c, HWND hwnd, HWND from, WORD code) {
  if (from == c.list && code == LBN_SELCHANGE) {
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, CBN_SELCHANGE);
  }
  return 0;
}

LRESULT HandleListActivated(Combo &c, HWND hwnd) {
  if (c.dropped && !c.reactivating) {
    // Taking the activation back may move the focus on the way (the
    // top-level window's own WM_ACTIVATE); the list stays open.
    c.reactivating = true;
    HWND top       = TopLevelOf(hwnd);
    if (GetActiveWindow() != top)
      SetActiveWindow(top);
    if (GetFocus() != hwnd)
      SetFocus(hwnd);
    c.reactivating = false;
    if (c.dropped && GetCapture() != c.list)
      SetCapture(c.list);
  }
  return 0;
}

LRESULT ForwardToList(Combo &c, HWND hwnd, UINT msg, WPARAM wParam,
                      LPARAM lParam) {
  for (const ListForward &f : kListForwards) {
    if (msg != f.cb)
      continue;
    LRESULT r = SendMessage(c.list, f.lb, (f.how & kWParam) ? wParam : 0,
                            (f.how & kLParam) ? lParam : 0);
    if (f.how & kRepaint)
      InvalidateRect(hwnd, nullptr, FALSE);
    return (f.how & kAnswerZero) ? 0 : r;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct ComboClass {
  ComboClass() {
    RegisterSystemClass("COMBOBOX", StateProc<Combo, g_comboClass>,
                        CS_DBLCLKS | CS_GLOBALCLASS);
  }
} g_comboClassRegistration;

} // namespace
