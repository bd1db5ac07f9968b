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
#include "controls.h"
#include "win16.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace win16::controls;

namespace {

struct Combo {
  HWND list         = 0;
  bool dropped      = false;
  bool focus        = false;
  bool reactivating = false; // taking the activation back from the list
  HFONT font        = 0;
  int itemHeight    = 16;
  int dropHeight    = 100; // the template's height: box and open list
  DWORD style       = 0;
};

StateTable<Combo> g_combos;

Combo *GetCombo(HWND hwnd) {
  return g_combos.Find(hwnd);
}

int FieldHeight(const Combo &c) {
  return c.itemHeight + 6;
}

int ButtonWidth() {
  return GetSystemMetrics(SM_CXVSCROLL);
}

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND p = GetParent(hwnd);
    if (!p)
      break;
    hwnd = p;
  }
  return hwnd;
}

void FitField(HWND hwnd, Combo &c) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  SetWindowPos(hwnd, 0, 0, 0, rc.right - rc.left, FieldHeight(c),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CloseList(HWND hwnd, Combo &c) {
  if (!c.dropped)
    return;
  c.dropped = false;
  if (GetCapture() == c.list)
    ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, CBN_CLOSEUP);
}

void OpenList(HWND hwnd, Combo &c) {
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
  int sel = (int)SendMessage(c.list, LB_GETCURSEL, 0, 0);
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

void Paint(HWND hwnd, Combo &c) {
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

// Keys that change the selection go to the list, open or closed.
bool IsListKey(WPARAM vk) {
  return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
         vk == VK_HOME || vk == VK_END;
}

LRESULT HandleCombo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto c   = std::make_unique<Combo>();
    auto *cs = (const CREATESTRUCT *)lParam;
    if (cs) {
      c->style      = (DWORD)cs->style;
      c->dropHeight = cs->cy;
    }
    g_combos.Put(hwnd, std::move(c));
    // WS_VSCROLL of a combo box is for its list; the box has no bar.
    DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
    if (style & (WS_VSCROLL | WS_HSCROLL))
      SetWindowLong(hwnd, GWL_STYLE,
                    (LONG)(style & ~(WS_VSCROLL | WS_HSCROLL)));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Combo *pc = GetCombo(hwnd);
  if (!pc)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  Combo &c = *pc;

  switch (msg) {
  case WM_CREATE: {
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
    FitField(hwnd, c);
    return 0;
  }

  case WM_DESTROY:
    if (c.list) {
      if (GetCapture() == c.list)
        ReleaseCapture();
      DestroyWindow(c.list);
      c.list = 0;
    }
    return 0;

  case WM_NCDESTROY:
    g_combos.Remove(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);

  case WM_PAINT:
    Paint(hwnd, c);
    return 0;

  case WM_ERASEBKGND:
    return 1;

  case WM_SETFONT:
    c.font       = (HFONT)wParam;
    c.itemHeight = LineHeight(hwnd, c.font);
    if (c.list)
      SendMessage(c.list, WM_SETFONT, wParam, 0);
    FitField(hwnd, c);
    if (LOWORD(lParam))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  case WM_GETFONT:
    return c.font;

  case WM_GETTEXT: {
    if (!wParam || !lParam)
      return 0;
    std::string s = SelectedText(c);
    size_t n      = std::min<size_t>(s.size(), (size_t)wParam - 1);
    std::copy(s.begin(), s.begin() + n, (char *)lParam);
    ((char *)lParam)[n] = '\0';
    return (LRESULT)n;
  }

  case WM_GETTEXTLENGTH:
    return (LRESULT)SelectedText(c).size();

  case WM_GETDLGCODE:
    // While open it keeps Enter and Esc from the dialog manager.
    return c.dropped ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS
                     : DLGC_WANTARROWS | DLGC_WANTCHARS;

  case WM_SETFOCUS:
    c.focus = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, CBN_SETFOCUS);
    return 0;

  case WM_KILLFOCUS:
    // The focus moving into the open list is no reason to close it.
    if (c.dropped && ((HWND)wParam == c.list || c.reactivating))
      return 0;
    CloseList(hwnd, c);
    c.focus = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, CBN_KILLFOCUS);
    return 0;

  case WM_ENABLE:
    if (!wParam)
      CloseList(hwnd, c);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  case WM_CANCELMODE:
    CloseList(hwnd, c);
    return 0;

  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (!c.focus)
      SetFocus(hwnd);
    if (c.dropped)
      CloseList(hwnd, c);
    else
      OpenList(hwnd, c);
    return 0;

  case WM_SYSKEYDOWN:
    if (wParam == VK_DOWN || wParam == VK_UP) {
      if (c.dropped)
        CloseList(hwnd, c);
      else
        OpenList(hwnd, c);
      return 0;
    }
    break;

  case WM_KEYDOWN:
    if (wParam == VK_F4 ||
        ((wParam == VK_DOWN || wParam == VK_UP) && GetKeyState(VK_MENU) < 0)) {
      if (c.dropped)
        CloseList(hwnd, c);
      else
        OpenList(hwnd, c);
      return 0;
    }
    if (c.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      CloseList(hwnd, c);
      return 0;
    }
    if (IsListKey(wParam))
      SendMessage(c.list, WM_KEYDOWN, wParam, lParam);
    return 0;

  case WM_CHAR:
    if (wParam == VK_RETURN || wParam == VK_ESCAPE)
      return 0;
    SendMessage(c.list, WM_CHAR, wParam, lParam);
    return 0;

  case WM_COMMAND:
    // From the drop-down list.
    if ((HWND)LOWORD(lParam) == c.list && HIWORD(lParam) == LBN_SELCHANGE) {
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SELCHANGE);
    }
    return 0;

  case CBM_LISTACTIVATED:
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

  case CBM_LISTENDED:
    CloseList(hwnd, c);
    return 0;

  case CB_SHOWDROPDOWN:
    if (wParam)
      OpenList(hwnd, c);
    else
      CloseList(hwnd, c);
    return TRUE;

  case CB_GETDROPPEDSTATE:
    return c.dropped;

  default:
    break;
  }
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

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleCombo(hwnd, msg, wParam, lParam);
  } catch (const std::bad_alloc &) {
    if (GetCombo(hwnd))
      NotifyParent(hwnd, (WORD)CBN_ERRSPACE);
    return msg == WM_NCCREATE ? FALSE : CB_ERR;
  }
}

struct ComboClass {
  ComboClass() {
    RegisterSystemClass("COMBOBOX", ComboProc, CS_DBLCLKS | CS_GLOBALCLASS);
  }
} g_comboClass;

} // namespace
