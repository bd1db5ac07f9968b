// listbox.cpp - the LISTBOX control and the drop-down list of a combo box.
//
// Not done: LBS_MULTIPLESEL, owner-drawn items, LBS_USETABSTOPS, LB_DIR.
//
// Single selection; items are UTF-8 strings with a 32-bit data word. The
// private style LBS_FOLDERTREE draws each item behind a folder glyph,
// indented by the depth its data gives (the file dialogs' folder list).
// A "ComboLBox" is the same list in a popup: it tracks the mouse while
// its combo box holds it open and reports the end to the combo box.
#include "controls/controls.h"
#include "win16.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace win16::controls;

namespace {

struct Item {
  std::string text;
  DWORD data = 0;
};

// The state of one list box.
struct ListBox {
  std::vector<Item> items;
  int sel         = -1; // selected item
  int caretItem   = 0;  // the item with the focus rectangle
  int top         = 0;  // first visible item
  HFONT font      = 0;
  int itemHeight  = 16;
  DWORD style     = 0;
  bool focus      = false;
  bool tracking   = false; // mouse button held down in the list
  bool noRedraw   = false;
  HWND combo      = 0;     // a drop-down list: its combo box
  bool comboMoved = false; // the mouse entered the drop-down list
};

int Count(const ListBox &lb) {
  return (int)lb.items.size();
}

// The item at a message's index, or null past either end.
Item *ItemOf(ListBox &lb, WPARAM index) {
  int i = (int16_t)index;
  return i >= 0 && i < Count(lb) ? &lb.items[(size_t)i] : nullptr;
}

// Notifications need LBS_NOTIFY; a drop-down list reports to its combo.
void Notify(const ListBox &lb, HWND hwnd, WORD code) {
  if (lb.combo) {
    SendMessage(lb.combo, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
                MAKELPARAM(hwnd, code));
    return;
  }
  if (lb.style & LBS_NOTIFY)
    NotifyParent(hwnd, code);
}

// ------------------------------------------------------------ the class

// A new window's state, from its CREATESTRUCT.
std::unique_ptr<ListBox> CreateList(HWND hwnd, const CREATESTRUCT *cs) {
  (void)hwnd;
  auto lb = std::make_unique<ListBox>();
  if (cs)
    lb->style = (DWORD)cs->style;
  return lb;
}

void ListOutOfMemory(ListBox &lb, HWND hwnd) {
  Notify(lb, hwnd, (WORD)LBN_ERRSPACE);
}

LRESULT HandleList(ListBox &lb, HWND hwnd, UINT msg, WPARAM wParam,
                   LPARAM lParam);

StateClass<ListBox> g_listClass = {CreateList,      HandleList,  nullptr,
                                   ListOutOfMemory, LB_ERRSPACE, {}};

// ------------------------------------------------------ the procedure

void Paint(ListBox &lb, HWND hwnd);
void Redraw(const ListBox &lb, HWND hwnd);
LRESULT HandleCreate(ListBox &lb, HWND hwnd);
LRESULT HandleSize(ListBox &lb, HWND hwnd);
LRESULT HandleSetFont(ListBox &lb, HWND hwnd, HFONT font, bool redraw);
LRESULT HandleSetRedraw(ListBox &lb, HWND hwnd, bool redraw);
LRESULT HandleSetFocus(ListBox &lb, HWND hwnd);
LRESULT HandleKillFocus(ListBox &lb, HWND hwnd);
LRESULT HandleComboListActivated(ListBox &lb);
void KeyDown(ListBox &lb, HWND hwnd, WPARAM vk);
void CharKey(ListBox &lb, HWND hwnd, WPARAM ch);
void Scroll(ListBox &lb, HWND hwnd, WPARAM code, int pos);
LRESULT HandleMouseWheel(ListBox &lb, HWND hwnd, int delta);
LRESULT ListMouse(ListBox &lb, HWND hwnd, UINT msg, POINT pt);
LRESULT ComboMouse(ListBox &lb, HWND hwnd, UINT msg, POINT pt);
LRESULT HandleCancelMode(ListBox &lb, HWND hwnd);
LRESULT Add(ListBox &lb, HWND hwnd, const char *text);
LRESULT Insert(ListBox &lb, HWND hwnd, int index, const char *text);
LRESULT DeleteString(ListBox &lb, HWND hwnd, WPARAM index);
LRESULT ResetContent(ListBox &lb, HWND hwnd);
LRESULT SetCurSel(ListBox &lb, HWND hwnd, WPARAM index);
LRESULT GetText(ListBox &lb, WPARAM index, char *out);
LRESULT SetItemData(ListBox &lb, HWND hwnd, WPARAM index, DWORD data);
int FindPrefix(const ListBox &lb, int start, const std::string &prefix);
LRESULT SelectString(ListBox &lb, HWND hwnd, WPARAM start, const char *text);
LRESULT GetItemRect(ListBox &lb, HWND hwnd, WPARAM index, RECT *out);
LRESULT SetTopIndex(ListBox &lb, HWND hwnd, WPARAM index);

LRESULT HandleList(ListBox &lb, HWND hwnd, UINT msg, WPARAM wParam,
                   LPARAM lParam) {
  switch (msg) {
  case WM_CREATE:
    return HandleCreate(lb, hwnd);
  case WM_PAINT:
    Paint(lb, hwnd);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_SIZE:
    return HandleSize(lb, hwnd);
  case WM_SETFONT:
    return HandleSetFont(lb, hwnd, (HFONT)wParam, LOWORD(lParam) != 0);
  case WM_GETFONT:
    return lb.font;
  case WM_SETREDRAW:
    return HandleSetRedraw(lb, hwnd, wParam != 0);
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_KILLFOCUS:
    return HandleKillFocus(lb, hwnd);
  case WM_ENABLE:
    Redraw(lb, hwnd);
    return 0;
  case WM_MOUSEACTIVATE:
    if (lb.combo)
      return MA_NOACTIVATE;
    break;
  case WM_ACTIVATE:
    // A display may hand the keyboard to the drop-down list's own window
    // when it appears; the list never keeps the activation, its combo
    // box's window does.
    if (lb.combo && LOWORD(wParam) != WA_INACTIVE)
      return HandleComboListActivated(lb);
    break;
  case WM_SETFOCUS:
    return HandleSetFocus(lb, hwnd);
  case WM_KEYDOWN:
    KeyDown(lb, hwnd, wParam);
    return 0;
  case WM_CHAR:
    CharKey(lb, hwnd, wParam);
    return 0;
  case WM_VSCROLL:
    Scroll(lb, hwnd, wParam, (int16_t)LOWORD(lParam));
    return 0;
  case WM_MOUSEWHEEL:
    return HandleMouseWheel(lb, hwnd, (int16_t)wParam);
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    if (lb.combo)
      return ComboMouse(lb, hwnd, msg, PointFromLParam(lParam));
    return ListMouse(lb, hwnd, msg, PointFromLParam(lParam));
  case WM_CANCELMODE:
    return HandleCancelMode(lb, hwnd);
  case LBM_SETCOMBO:
    lb.combo      = (HWND)lParam;
    lb.comboMoved = wParam != 0;
    return 0;
  case LB_ADDSTRING:
    return Add(lb, hwnd, (const char *)lParam);
  case LB_INSERTSTRING:
    return Insert(lb, hwnd, (int16_t)wParam, (const char *)lParam);
  case LB_DELETESTRING:
    return DeleteString(lb, hwnd, wParam);
  case LB_RESETCONTENT:
    return ResetContent(lb, hwnd);
  case LB_GETCOUNT:
    return Count(lb);
  case LB_GETCURSEL:
    return lb.sel;
  case LB_SETCURSEL:
    return SetCurSel(lb, hwnd, wParam);
  case LB_GETSEL:
    return ItemOf(lb, wParam) ? (LRESULT)((int16_t)wParam == lb.sel) : LB_ERR;
  case LB_GETTEXT:
    return GetText(lb, wParam, (char *)lParam);
  case LB_GETTEXTLEN:
    return ItemOf(lb, wParam) ? (LRESULT)ItemOf(lb, wParam)->text.size()
                              : LB_ERR;
  case LB_GETITEMDATA:
    return ItemOf(lb, wParam) ? (LRESULT)ItemOf(lb, wParam)->data : LB_ERR;
  case LB_SETITEMDATA:
    return SetItemData(lb, hwnd, wParam, (DWORD)lParam);
  case LB_FINDSTRING:
    return FindPrefix(lb, (int16_t)wParam, lParam ? (const char *)lParam : "");
  case LB_SELECTSTRING:
    return SelectString(lb, hwnd, wParam, (const char *)lParam);
  case LB_GETTOPINDEX:
    return lb.top;
  case LB_GETITEMRECT:
    return GetItemRect(lb, hwnd, wParam, (RECT *)lParam);
  case LB_SETTOPINDEX:
    return SetTopIndex(lb, hwnd, wParam);
  default:
    break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ------------------------------------------------------------- helpers

// A line of the font; a folder glyph needs at least 14 pixels.
int ItemHeight(const ListBox &lb, HWND hwnd) {
  int h = LineHeight(hwnd, lb.font);
  return (lb.style & LBS_FOLDERTREE) ? std::max(h, 14) : h;
}

int VisibleRows(const ListBox &lb, HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int rows = (rc.bottom - rc.top) / std::max(1, lb.itemHeight);
  return std::max(1, rows);
}

// A list box is a whole number of rows high, as in Windows: it shortens
// itself so that its last visible row is whole, unless the style says
// LBS_NOINTEGRALHEIGHT or it is not even one row high. A combo box sizes
// its own drop-down list.
void FitIntegralHeight(const ListBox &lb, HWND hwnd) {
  if ((lb.style & LBS_NOINTEGRALHEIGHT) || lb.combo)
    return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int height = rc.bottom - rc.top, row = std::max(1, lb.itemHeight);
  int cut = height % row;
  if (height <= row || cut == 0)
    return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - cut,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Redraw(const ListBox &lb, HWND hwnd) {
  if (!lb.noRedraw)
    InvalidateRect(hwnd, nullptr, TRUE);
}

void UpdateScrollBar(ListBox &lb, HWND hwnd) {
  int rows   = VisibleRows(lb, hwnd);
  int maxTop = std::max(0, Count(lb) - rows);
  if (lb.top > maxTop)
    lb.top = maxTop;
  if (lb.top < 0)
    lb.top = 0;
  // ShowScrollBar takes WS_VSCROLL away while the bar is hidden: the
  // style the list was made with says whether it has one.
  if (!(lb.style & WS_VSCROLL))
    return;
  if (maxTop > 0) {
    ShowScrollBar(hwnd, SB_VERT, TRUE);
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, lb.top, TRUE);
  } else if (lb.style & LBS_DISABLENOSCROLL) {
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
  } else {
    SetScrollRange(hwnd, SB_VERT, 0, 0, FALSE);
    ShowScrollBar(hwnd, SB_VERT, FALSE);
  }
}

void SetTop(ListBox &lb, HWND hwnd, int top) {
  int maxTop = std::max(0, Count(lb) - VisibleRows(lb, hwnd));
  top        = std::max(0, std::min(top, maxTop));
  if (top == lb.top)
    return;
  lb.top = top;
  UpdateScrollBar(lb, hwnd);
  Redraw(lb, hwnd);
}

void EnsureVisible(ListBox &lb, HWND hwnd, int index) {
  if (index < 0)
    return;
  int rows = VisibleRows(lb, hwnd);
  if (index < lb.top)
    SetTop(lb, hwnd, index);
  else if (index >= lb.top + rows)
    SetTop(lb, hwnd, index - rows + 1);
}

void Select(ListBox &lb, HWND hwnd, int index) {
  if (index >= Count(lb))
    index = Count(lb) - 1;
  if (index < -1)
    index = -1;
  lb.sel = index;
  if (index >= 0)
    lb.caretItem = index;
  EnsureVisible(lb, hwnd, index);
  Redraw(lb, hwnd);
}

// A user's choice: selects and tells the parent when the selection moved.
void UserSelect(ListBox &lb, HWND hwnd, int index) {
  if (Count(lb) == 0)
    return;
  index   = std::max(0, std::min(index, Count(lb) - 1));
  int old = lb.sel;
  Select(lb, hwnd, index);
  if (old != lb.sel)
    Notify(lb, hwnd, LBN_SELCHANGE);
}

int ItemAt(const ListBox &lb, HWND hwnd, int y) {
  (void)hwnd;
  if (y < 0)
    return -1;
  int i = lb.top + y / std::max(1, lb.itemHeight);
  return i < Count(lb) ? i : -1;
}

// Case-folded comparison for LBS_SORT and the searches, as lstrcmpi.
int CompareFolded(const std::string &a, const std::string &b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = tolower((unsigned char)a[i]), cb = tolower((unsigned char)b[i]);
    if (ca != cb)
      return ca - cb;
  }
  return (int)a.size() - (int)b.size();
}

bool StartsWithFolded(const std::string &s, const std::string &prefix) {
  if (prefix.size() > s.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (tolower((unsigned char)s[i]) != tolower((unsigned char)prefix[i]))
      return false;
  return true;
}

// LB_FINDSTRING: the first item after `start` (wrapping) that begins with
// the text; start -1 searches from the top.
int FindPrefix(const ListBox &lb, int start, const std::string &prefix) {
  int n = Count(lb);
  if (n == 0)
    return LB_ERR;
  if (start < -1 || start >= n)
    start = -1;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (StartsWithFolded(lb.items[i].text, prefix))
      return i;
  }
  return LB_ERR;
}

LRESULT Insert(ListBox &lb, HWND hwnd, int index, const char *text) {
  Item item;
  // Without LBS_HASSTRINGS an owner-drawn list keeps the value: we only
  // know lists of strings.
  item.text = text ? text : "";
  if (index < 0 || index > Count(lb))
    index = Count(lb);
  lb.items.insert(lb.items.begin() + index, std::move(item));
  if (lb.sel >= index)
    lb.sel++;
  if (lb.caretItem >= index && Count(lb) > 1)
    lb.caretItem++;
  UpdateScrollBar(lb, hwnd);
  Redraw(lb, hwnd);
  return index;
}

LRESULT Add(ListBox &lb, HWND hwnd, const char *text) {
  int index = Count(lb);
  if (lb.style & LBS_SORT) {
    std::string t = text ? text : "";
    auto it       = std::upper_bound(lb.items.begin(), lb.items.end(), t,
                                     [](const std::string &v, const Item &i) {
                                 return CompareFolded(v, i.text) < 0;
                               });
    index         = (int)(it - lb.items.begin());
  }
  return Insert(lb, hwnd, index, text);
}

// ------------------------------------------------------------- painting

// A 16 x 12 folder: a tab on the upper left, an open one shows its
// front flap tilted.
void DrawFolder(HDC hdc, int x, int y, bool open, bool selected) {
  HPEN pen =
      CreatePen(PS_SOLID, 1, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
  HBRUSH fill = CreateSolidBrush(open ? RGB(255, 255, 255) : RGB(255, 255, 0));
  HGDIOBJ op  = pen ? SelectObject(hdc, pen) : 0;
  HGDIOBJ ob  = fill ? SelectObject(hdc, fill) : 0;
  // tab
  Rectangle(hdc, x, y, x + 6, y + 3);
  // body
  Rectangle(hdc, x, y + 2, x + 15, y + 12);
  if (open) {
    // the front flap, tilted open
    MoveTo(hdc, x + 3, y + 5);
    LineTo(hdc, x + 16, y + 5);
    LineTo(hdc, x + 14, y + 11);
    MoveTo(hdc, x + 3, y + 5);
    LineTo(hdc, x + 1, y + 11);
  }
  if (op)
    SelectObject(hdc, op);
  if (ob)
    SelectObject(hdc, ob);
  if (pen)
    DeleteObject(pen);
  if (fill)
    DeleteObject(fill);
}

void Paint(ListBox &lb, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc)
    return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(lb.font));
  FillControlBackground(hwnd, lb.combo ? 0 : GetParent(hwnd), hdc, rc,
                        CTLCOLOR_LISTBOX);
  COLORREF textColor =
      IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(hdc, TRANSPARENT);
  bool tree  = (lb.style & LBS_FOLDERTREE) != 0;
  int rows   = VisibleRows(lb, hwnd) + 1;
  HBRUSH hil = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  for (int r = 0; r < rows; ++r) {
    int i = lb.top + r;
    if (i >= Count(lb))
      break;
    RECT ir;
    SetRect(&ir, rc.left, r * lb.itemHeight, rc.right, (r + 1) * lb.itemHeight);
    const Item &it = lb.items[i];
    int x          = 2;
    int textLeft   = 0;
    if (tree) {
      x += FOLDER_DEPTH(it.data) * 8;
      textLeft = x + 20;
    } else {
      textLeft = x;
    }
    bool selected = i == lb.sel;
    RECT textRect = ir;
    if (tree) {
      // Only the name is highlighted, as in Windows 3.1's folder list.
      SIZE sz;
      DWORD ext      = GetTextExtent(hdc, it.text.data(), (int)it.text.size());
      sz.cx          = (int16_t)LOWORD(ext);
      textRect.left  = textLeft - 1;
      textRect.right = std::min<int>(rc.right, textLeft + sz.cx + 2);
    }
    if (selected && hil)
      FillRect(hdc, &textRect, hil);
    SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    if (tree)
      DrawFolder(hdc, x, ir.top + (lb.itemHeight - 12) / 2,
                 (it.data & FOLDER_OPEN) != 0, false);
    TextOut(hdc, textLeft, ir.top, it.text.data(), (int)it.text.size());
    if (lb.focus && i == lb.caretItem)
      DrawFocusRect(hdc, &textRect);
  }
  // An empty list with the focus still shows where the focus is.
  if (lb.focus && Count(lb) == 0) {
    RECT fr;
    SetRect(&fr, rc.left, rc.top, rc.right, rc.top + lb.itemHeight);
    DrawFocusRect(hdc, &fr);
  }
  if (hil)
    DeleteObject(hil);
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

// --------------------------------------------------------------- input

void KeyDown(ListBox &lb, HWND hwnd, WPARAM vk) {
  int n = Count(lb);
  if (n == 0)
    return;
  int cur  = lb.sel >= 0 ? lb.sel : lb.caretItem;
  int rows = VisibleRows(lb, hwnd);
  int to   = cur;
  switch (vk) {
  case VK_UP:
    to = lb.sel < 0 ? 0 : cur - 1;
    break;
  case VK_DOWN:
    to = lb.sel < 0 ? 0 : cur + 1;
    break;
  case VK_PRIOR:
    to = cur - (rows - 1);
    break;
  case VK_NEXT:
    to = cur + (rows - 1);
    break;
  case VK_HOME:
    to = 0;
    break;
  case VK_END:
    to = n - 1;
    break;
  default:
    return;
  }
  UserSelect(lb, hwnd, to);
}

void CharKey(ListBox &lb, HWND hwnd, WPARAM ch) {
  if (ch <= 0x20 || ch >= 0x80)
    return;
  std::string prefix(1, (char)ch);
  int i = FindPrefix(lb, lb.sel >= 0 ? lb.sel : -1, prefix);
  if (i != LB_ERR)
    UserSelect(lb, hwnd, i);
}

void Scroll(ListBox &lb, HWND hwnd, WPARAM code, int pos) {
  int rows = VisibleRows(lb, hwnd);
  switch (code) {
  case SB_LINEUP:
    SetTop(lb, hwnd, lb.top - 1);
    break;
  case SB_LINEDOWN:
    SetTop(lb, hwnd, lb.top + 1);
    break;
  case SB_PAGEUP:
    SetTop(lb, hwnd, lb.top - std::max(1, rows - 1));
    break;
  case SB_PAGEDOWN:
    SetTop(lb, hwnd, lb.top + std::max(1, rows - 1));
    break;
  case SB_TOP:
    SetTop(lb, hwnd, 0);
    break;
  case SB_BOTTOM:
    SetTop(lb, hwnd, Count(lb));
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    SetTop(lb, hwnd, pos);
    break;
  default:
    break;
  }
}

bool InClient(HWND hwnd, POINT pt) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return PtInRect(&rc, pt) != 0;
}

// The drop-down list follows the mouse: the item under it is selected.
void SelectUnder(ListBox &lb, HWND hwnd, POINT pt) {
  int i = ItemAt(lb, hwnd, pt.y);
  if (i >= 0 && i != lb.sel)
    UserSelect(lb, hwnd, i);
}

// The drop-down list holds the capture while it is open: a press outside
// it closes it, a release inside (after the mouse came in) chooses.
LRESULT ComboMouse(ListBox &lb, HWND hwnd, UINT msg, POINT pt) {
  switch (msg) {
  case WM_MOUSEMOVE:
    if (InClient(hwnd, pt)) {
      lb.comboMoved = true;
      SelectUnder(lb, hwnd, pt);
    }
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (!InClient(hwnd, pt)) {
      SendMessage(lb.combo, CBM_LISTENDED, 0, 0);
      return 0;
    }
    lb.comboMoved = true;
    SelectUnder(lb, hwnd, pt);
    return 0;
  case WM_LBUTTONUP:
    if (InClient(hwnd, pt) && lb.comboMoved) {
      SelectUnder(lb, hwnd, pt);
      SendMessage(lb.combo, CBM_LISTENDED, 1, 0);
    }
    return 0;
  default:
    return 0;
  }
}

// ------------------------------------------------------------- messages

LRESULT HandleCreate(ListBox &lb, HWND hwnd) {
  lb.itemHeight = ItemHeight(lb, hwnd);
  FitIntegralHeight(lb, hwnd);
  UpdateScrollBar(lb, hwnd);
  return 0;
}

LRESULT HandleSize(ListBox &lb, HWND hwnd) {
  FitIntegralHeight(lb, hwnd);
  UpdateScrollBar(lb, hwnd);
  EnsureVisible(lb, hwnd, lb.sel);
  return 0;
}

LRESULT HandleSetFont(ListBox &lb, HWND hwnd, HFONT font, bool redraw) {
  lb.font       = font;
  lb.itemHeight = ItemHeight(lb, hwnd);
  FitIntegralHeight(lb, hwnd);
  UpdateScrollBar(lb, hwnd);
  if (redraw)
    Redraw(lb, hwnd);
  return 0;
}

LRESULT HandleSetRedraw(ListBox &lb, HWND hwnd, bool redraw) {
  lb.noRedraw = !redraw;
  if (redraw) {
    UpdateScrollBar(lb, hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return 0;
}

LRESULT HandleSetFocus(ListBox &lb, HWND hwnd) {
  if (lb.combo)
    return HandleComboListActivated(lb);
  lb.focus = true;
  Redraw(lb, hwnd);
  Notify(lb, hwnd, LBN_SETFOCUS);
  return 0;
}

LRESULT HandleKillFocus(ListBox &lb, HWND hwnd) {
  lb.focus = false;
  EndTracking(hwnd, lb.tracking);
  Redraw(lb, hwnd);
  Notify(lb, hwnd, LBN_KILLFOCUS);
  return 0;
}

LRESULT HandleComboListActivated(ListBox &lb) {
  SendMessage(lb.combo, CBM_LISTACTIVATED, 0, 0);
  return 0;
}

LRESULT HandleMouseWheel(ListBox &lb, HWND hwnd, int delta) {
  int lines = -delta * 3 / WHEEL_DELTA;
  if (lines == 0)
    lines = delta > 0 ? -1 : 1;
  SetTop(lb, hwnd, lb.top + lines);
  return 0;
}

LRESULT HandleLButtonDown(ListBox &lb, HWND hwnd, bool doubleClick, POINT pt) {
  if (!lb.focus)
    SetFocus(hwnd);
  int i = ItemAt(lb, hwnd, pt.y);
  if (i >= 0)
    UserSelect(lb, hwnd, i);
  if (doubleClick) {
    if (i >= 0)
      Notify(lb, hwnd, LBN_DBLCLK);
  } else {
    lb.tracking = true;
    SetCapture(hwnd);
  }
  return 0;
}

LRESULT HandleMouseMove(ListBox &lb, HWND hwnd, POINT pt) {
  if (!lb.tracking)
    return 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Dragging past an edge scrolls and selects the next item.
  int i;
  if (pt.y < 0)
    i = std::max(0, lb.top - 1);
  else if (pt.y >= rc.bottom)
    i = std::min(Count(lb) - 1, lb.top + VisibleRows(lb, hwnd));
  else
    i = ItemAt(lb, hwnd, pt.y);
  if (i >= 0)
    UserSelect(lb, hwnd, i);
  return 0;
}

LRESULT HandleLButtonUp(ListBox &lb, HWND hwnd) {
  EndTracking(hwnd, lb.tracking);
  return 0;
}

// The mouse in a list box of its own (not a drop-down list).
LRESULT ListMouse(ListBox &lb, HWND hwnd, UINT msg, POINT pt) {
  switch (msg) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    return HandleLButtonDown(lb, hwnd, msg == WM_LBUTTONDBLCLK, pt);
  case WM_MOUSEMOVE:
    return HandleMouseMove(lb, hwnd, pt);
  default:
    return HandleLButtonUp(lb, hwnd);
  }
}

LRESULT HandleCancelMode(ListBox &lb, HWND hwnd) {
  if (lb.combo)
    SendMessage(lb.combo, CBM_LISTENDED, 0, 0);
  else
    EndTracking(hwnd, lb.tracking);
  lb.tracking = false;
  return 0;
}

LRESULT DeleteString(ListBox &lb, HWND hwnd, WPARAM index) {
  if (!ItemOf(lb, index))
    return LB_ERR;
  int i = (int16_t)index;
  lb.items.erase(lb.items.begin() + i);
  if (lb.sel == i)
    lb.sel = -1;
  else if (lb.sel > i)
    lb.sel--;
  if (lb.caretItem >= Count(lb))
    lb.caretItem = std::max(0, Count(lb) - 1);
  else if (lb.caretItem > i)
    lb.caretItem--;
  UpdateScrollBar(lb, hwnd);
  Redraw(lb, hwnd);
  return Count(lb);
}

LRESULT ResetContent(ListBox &lb, HWND hwnd) {
  lb.items.clear();
  lb.sel       = -1;
  lb.caretItem = 0;
  lb.top       = 0;
  UpdateScrollBar(lb, hwnd);
  Redraw(lb, hwnd);
  return 0;
}

LRESULT SetCurSel(ListBox &lb, HWND hwnd, WPARAM index) {
  int i = (int16_t)index;
  if (i < -1 || i >= Count(lb)) {
    Select(lb, hwnd, -1);
    return LB_ERR;
  }
  Select(lb, hwnd, i);
  return i < 0 ? LB_ERR : i;
}

LRESULT GetText(ListBox &lb, WPARAM index, char *out) {
  const Item *item = ItemOf(lb, index);
  if (!item || !out)
    return LB_ERR;
  memcpy(out, item->text.c_str(), item->text.size() + 1);
  return (LRESULT)item->text.size();
}

LRESULT SetItemData(ListBox &lb, HWND hwnd, WPARAM index, DWORD data) {
  Item *item = ItemOf(lb, index);
  if (!item)
    return LB_ERR;
  item->data = data;
  Redraw(lb, hwnd);
  return 0;
}

LRESULT SelectString(ListBox &lb, HWND hwnd, WPARAM start, const char *text) {
  int i = FindPrefix(lb, (int16_t)start, text ? text : "");
  if (i == LB_ERR)
    return LB_ERR;
  Select(lb, hwnd, i);
  return i;
}

// An empty list still has the rectangle of its first row.
LRESULT GetItemRect(ListBox &lb, HWND hwnd, WPARAM index, RECT *out) {
  int i = (int16_t)index;
  if (i < 0 || i >= std::max(1, Count(lb)) || !out)
    return LB_ERR;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = (i - lb.top) * lb.itemHeight;
  SetRect(out, rc.left, y, rc.right, y + lb.itemHeight);
  return 0;
}

LRESULT SetTopIndex(ListBox &lb, HWND hwnd, WPARAM index) {
  int i = (int16_t)index;
  if (i < 0 || i >= std::max(1, Count(lb)))
    return LB_ERR;
  SetTop(lb, hwnd, i);
  return 0;
}

struct ListClasses {
  ListClasses() {
    RegisterSystemClass("LISTBOX", StateProc<ListBox, g_listClass>,
                        CS_DBLCLKS | CS_GLOBALCLASS);
    RegisterSystemClass(WIN16_COMBOLBOX_CLASS, StateProc<ListBox, g_listClass>,
                        CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS);
  }
} g_listClasses;

} // namespace
