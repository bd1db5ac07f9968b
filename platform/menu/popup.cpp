// popup.cpp - a popup menu on the screen: its layout, its window and
// its drawing, and the modal tracking of it with the mouse and the
// keyboard; TrackPopupMenu.
#include "dialog/dialog.h"
#include "menu/menupriv.h"
#include "user/user.h"
#include "user/wndstate.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace win16;
using namespace win16::menu;

namespace {

// ------------------------------------------------------------- layout

constexpr int kMarginLeft  = 16; // room for a check mark
constexpr int kMarginRight = 16;
constexpr int kShortcutGap = 16;
constexpr int kSeparatorH  = 8;

// One popup on the screen while Track runs it.
struct Tracker {
  HMENU menu     = 0;
  HWND popup     = 0;
  HWND owner     = 0;
  UINT flags     = 0; // TrackFlags
  // An index into the menu's items; -1 while nothing is selected.
  int selected   = -1;
  int itemHeight = 18;
  int width      = 0;
  int height     = 0;
  int labelWidth = 0;
  std::vector<int> tops; // item top edges, client pixels
  bool done    = false;
  bool escaped = false; // ended by Esc, not by Alt, F10 or a click
  // An index as well, not a command. Track turns it into the item's id at the end.
  int chosen   = -1;
};

// "&Close\tAlt+F4" gives the label "&Close" and the shortcut "Alt+F4". Without a tab, find returns
// npos and the label is the whole text.
void SplitText(const std::string &text, std::string *label,
               std::string *shortcut) {
  size_t tab = text.find('\t');
  *label     = text.substr(0, tab);
  *shortcut  = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

int TextWidth(HDC hdc, const std::string &s) {
  if (s.empty())
    return 0;
  RECT rc;
  SetRect(&rc, 0, 0, 0, 0);
  DrawText(hdc, s.c_str(), (int)s.size(), &rc, DT_SINGLELINE | DT_CALCRECT);
  return rc.right - rc.left;
}

// Measures the menu once, before the window exists. With a font 16 high, an item, a separator and
// an item give tops 1, 21, 29 and 49 and a height of 50; the first and last pixel rows are left
// for the frame.
void Layout(Tracker &t, const Menu &m) {
  HDC hdc     = CreateCompatibleDC(0);
  HGDIOBJ old = hdc ? SelectObject(hdc, GetStockObject(SYSTEM_FONT)) : 0;
  TEXTMETRIC tm{};
  if (hdc)
    GetTextMetrics(hdc, &tm);
  // Without a device context tmHeight stays 0 and 16 stands in for it, so the rows still get a
  // usable height.
  t.itemHeight = (tm.tmHeight > 0 ? tm.tmHeight : 16) + 4;
  int labelW = 0, shortcutW = 0;
  t.tops.clear();
  int y = 1;
  for (const MenuItem &it : m.items) {
    t.tops.push_back(y);
    if (it.flags & MF_SEPARATOR) {
      y += kSeparatorH;
      continue;
    }
    y += t.itemHeight;
    if (!hdc)
      continue;
    std::string label, shortcut;
    SplitText(it.text, &label, &shortcut);
    labelW    = std::max(labelW, TextWidth(hdc, label));
    shortcutW = std::max(shortcutW, TextWidth(hdc, shortcut));
  }
  // One entry more than there are items: the bottom of the last one. Item i therefore always spans
  // tops[i] to tops[i + 1].
  t.tops.push_back(y);
  t.labelWidth = labelW;
  // The 2 is the frame, one pixel on each side. A label of 60 and a shortcut of 40 give 2 + 16 +
  // 60 + 16 + 40 + 16 = 150.
  t.width      = 2 + kMarginLeft + labelW + (shortcutW ? kShortcutGap : 0) +
            shortcutW + kMarginRight;
  t.height = y + 1;
  if (old)
    SelectObject(hdc, old);
  if (hdc)
    DeleteDC(hdc);
}

// Greyed items pass here and fail only in Enabled: they can be highlighted but not chosen. An
// index out of range, such as -1, is simply false.
bool Selectable(const Menu &m, int i) {
  return i >= 0 && i < (int)m.items.size() &&
         !(m.items[(size_t)i].flags & MF_SEPARATOR);
}
bool Enabled(const Menu &m, int i) {
  return Selectable(m, i) &&
         !(m.items[(size_t)i].flags & (MF_GRAYED | MF_DISABLED));
}

// The one place that tells the owner of a new selection. An unchanged index returns early, so
// mouse moves within one item do not repeat WM_MENUSELECT. Index -1 is reported with id 0 and
// flags 0xFFFF.
void Select(Tracker &t, int index) {
  if (t.selected == index)
    return;
  t.selected = index;
  if (Menu *m = FindMenu(t.menu)) {
    UINT id = Selectable(*m, index) ? m->items[(size_t)index].id : 0;
    SendMessage(t.owner, WM_MENUSELECT, id,
                MAKELPARAM(index >= 0 ? m->items[(size_t)index].flags : 0xFFFF,
                           t.menu));
  }
  // The owner's handler has just run inside SendMessage and may have destroyed the popup.
  if (IsWindow(t.popup)) {
    InvalidateRect(t.popup, nullptr, FALSE);
    UpdateWindow(t.popup);
  }
}

// Returns an item's index, -1 for a spot inside the popup that selects nothing (a separator or the
// frame), or -2 for outside. TrackMouse treats the two negatives differently.
int ItemAt(const Tracker &t, const Menu &m, POINT screen) {
  RECT rc;
  GetWindowRect(t.popup, &rc);
  if (!PtInRect(&rc, screen))
    return -2; // outside the popup
  // The popup is a bare WS_POPUP without caption or border, so its window top is also the top that
  // tops counts from.
  int y = screen.y - rc.top;
  for (size_t i = 0; i + 1 < t.tops.size(); ++i)
    if (y >= t.tops[i] && y < t.tops[i + 1])
      return Selectable(m, (int)i) ? (int)i : -1;
  return -1;
}

void Step(Tracker &t, const Menu &m, int direction) {
  int n = (int)m.items.size();
  if (n == 0)
    return;
  int i = t.selected;
  for (int tries = 0; tries < n; ++tries) {
    // With nothing selected, the walk starts at the first or the last item. Otherwise it wraps; n
    // is added because the remainder of a negative number is negative: up from 0 with n = 3 gives
    // (-1 + 3) % 3 = 2. The loop makes at most n steps, so a menu of separators alone leaves the
    // selection as it was.
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : ((i + direction) % n + n) % n;
    if (Selectable(m, i)) {
      Select(t, i);
      return;
    }
  }
}

void Choose(Tracker &t, const Menu &m, int index) {
  // A disabled item is ignored without setting done, so the menu stays open.
  if (!Enabled(m, index))
    return;
  if (m.items[(size_t)index].flags & MF_POPUP)
    return; // cascades: not done
  t.chosen = index;
  t.done   = true;
}

POINT MessageScreenPoint(const MSG &msg) {
  // The casts keep the sign: under capture, a point left of or above the window has negative
  // client coordinates.
  POINT pt{(int16_t)LOWORD(msg.lParam), (int16_t)HIWORD(msg.lParam)};
  bool nonClient =
      msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP;
  // Non-client messages already carry screen coordinates; the others are relative to msg.hwnd.
  if (!nonClient && msg.hwnd)
    ClientToScreen(msg.hwnd, &pt);
  return pt;
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP) ||
         m == WM_NCLBUTTONDBLCLK;
}

// A key of the tracking loop: the arrows, Home and End move, Enter or an
// item's letter chooses, Esc, Alt and F10 leave.
void TrackKey(Tracker &t, Menu &m, const MSG &msg) {
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    switch (msg.wParam) {
    case VK_UP:
      Step(t, m, -1);
      break;
    case VK_DOWN:
      Step(t, m, +1);
      break;
    case VK_HOME:
      // Set directly, not through Select, so the owner hears only of the item Step lands on and
      // not of an empty selection in between.
      t.selected = -1;
      Step(t, m, +1);
      break;
    case VK_END:
      t.selected = -1;
      Step(t, m, -1);
      break;
    case VK_RETURN:
      if (t.selected >= 0)
        Choose(t, m, t.selected);
      break;
    case VK_ESCAPE:
      t.escaped = true;
      t.done    = true;
      break;
    case VK_MENU:
    case VK_F10:
      // Leaves escaped false, which tells OpenSystemMenu not to fall back to menu-bar mode as it
      // does after Esc.
      t.done = true;
      break;
    }
    break;
  case WM_CHAR:
  case WM_SYSCHAR: {
    unsigned key = win16::user::FoldKey(msg.wParam);
    for (size_t i = 0; i < m.items.size(); ++i) {
      if (m.items[i].flags & MF_SEPARATOR)
        continue;
      // The first match wins. If that item is disabled it is still highlighted, but Choose refuses
      // it and the menu stays open.
      if (win16::user::MnemonicOf(m.items[i].text) == key) {
        Select(t, (int)i);
        Choose(t, m, (int)i);
        break;
      }
    }
    break;
  }
  }
}

// A mouse message of the tracking loop: moving selects, a release on an
// item chooses it, a press outside the popup ends the menu.
void TrackMouse(Tracker &t, Menu &m, const MSG &msg) {
  POINT pt  = MessageScreenPoint(msg);
  int index = ItemAt(t, m, pt);
  switch (msg.message) {
  case WM_MOUSEMOVE:
  case WM_NCMOUSEMOVE:
    // Leaving the popup keeps the last selection, while moving onto a separator (-1) clears it.
    if (index != -2)
      Select(t, index);
    break;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_NCLBUTTONDBLCLK:
    if (index == -2) {
      t.done = true;
      // A second click on the system-menu box closes the window, as a
      // double click there does.
      if ((t.flags & kTrackSystemMenu) && !IsIconic(t.owner) &&
          (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
           msg.message == WM_LBUTTONDBLCLK ||
           msg.message == WM_NCLBUTTONDBLCLK) &&
          SendMessage(t.owner, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) ==
              HTSYSMENU)
        PostMessage(t.owner, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      Select(t, index);
    }
    break;
  case WM_LBUTTONUP:
  case WM_NCLBUTTONUP:
    // A release outside changes nothing, so letting go of the button that opened the menu does not
    // close it again.
    if (index >= 0)
      Choose(t, m, index);
    break;
  case WM_RBUTTONUP:
  case WM_NCRBUTTONUP:
    if ((t.flags & kTrackRightButton) && index >= 0)
      Choose(t, m, index);
    break;
  }
}

// One message of the tracking loop; true when the loop ate it: every key
// and mouse message goes to the menu, the rest to its window.
bool TrackMessage(Tracker &t, const MSG &msg) {
  // Looked up afresh for each message, because a handler run in between may have destroyed the
  // menu.
  Menu *m = FindMenu(t.menu);
  if (!m) {
    t.done = true;
    return true;
  }
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_CHAR:
  case WM_SYSCHAR:
    TrackKey(t, *m, msg);
    return true;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    // Swallowed, so that no window acts on the release of a key whose press went to the menu.
    return true;
  }
  // Returning false makes Track dispatch the message, so other windows go on painting while the
  // menu is open.
  if (!IsMouseMessage(msg.message))
    return false;
  TrackMouse(t, *m, msg);
  return true;
}

// ------------------------------------------------------- the popup window

// A popup window's state: the tracking that shows it, given at its
// creation (none for a window of the class that Track did not make).
struct Popup {
  Tracker *tracker = nullptr;
};

std::unique_ptr<Popup> CreatePopup(HWND, const CREATESTRUCT *cs) {
  auto p = std::make_unique<Popup>();
  // lpCreateParams is the Tracker on Track's stack, passed as the last argument of CreateWindowEx.
  // It is borrowed, not owned.
  if (cs)
    p->tracker = static_cast<Tracker *>(cs->lpCreateParams);
  return p;
}

// Out of memory the menu ends without a choice.
void PopupOutOfMemory(Popup &p, HWND) {
  if (p.tracker)
    p.tracker->done = true;
}

// Declared ahead because g_popupClass names it, while its body needs PaintPopup from further down.
LRESULT HandlePopup(Popup &p, HWND hwnd, UINT msg, WPARAM wParam,
                    LPARAM lParam);

StateClass<Popup> g_popupClass = {CreatePopup,      HandlePopup, nullptr,
                                  PopupOutOfMemory, 0,           {}};

// The global's constructor registers the class during static initialisation, before Track can ask
// for a window of it.
struct RegisterPopupClass {
  RegisterPopupClass() {
    RegisterSystemClass(WIN16_MENU_CLASS, StateProc<Popup, g_popupClass>,
                        CS_SAVEBITS);
  }
} g_registerPopupClass;

void DrawCheckMark(HDC hdc, int x, int y, COLORREF color) {
  // A small tick, 7 x 7.
  static const int kTick[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3},
                                 {5, 2}, {6, 1}, {0, 4}, {1, 5}, {2, 6},
                                 {3, 5}, {4, 4}, {5, 3}, {6, 2}};
  for (const auto &p : kTick)
    SetPixel(hdc, x + p[0], y + p[1], color);
}

void PaintPopup(HWND hwnd, HDC hdc, const Tracker &t, const Menu &m) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH menuBrush = CreateSolidBrush(GetSysColor(COLOR_MENU));
  HBRUSH hiBrush   = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  HBRUSH frame     = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FillRect(hdc, &rc, menuBrush);
  FrameRect(hdc, &rc, frame);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  // The tops were measured when the menu opened. An item appended since then has no position and
  // is not drawn.
  for (size_t i = 0; i < m.items.size() && i + 1 < t.tops.size(); ++i) {
    const MenuItem &it = m.items[i];
    RECT item;
    SetRect(&item, 1, t.tops[i], rc.right - 1, t.tops[i + 1]);
    if (it.flags & MF_SEPARATOR) {
      RECT line;
      // A separator from 21 to 29 gets its one-pixel line at 25.
      int mid = (item.top + item.bottom) / 2;
      SetRect(&line, item.left, mid, item.right, mid + 1);
      FillRect(hdc, &line, frame);
      continue;
    }
    bool selected = (int)i == t.selected;
    bool grey     = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (selected)
      FillRect(hdc, &item, hiBrush);
    // Grey wins over the highlight colour, so a selected disabled item shows grey text on the
    // highlight bar.
    COLORREF ink = grey       ? GetSysColor(COLOR_GRAYTEXT)
                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(hdc, ink);
    if (it.flags & MF_CHECKED)
      DrawCheckMark(hdc, item.left + 4, (item.top + item.bottom) / 2 - 3, ink);
    std::string label, shortcut;
    SplitText(it.text, &label, &shortcut);
    RECT text  = item;
    text.left  = (int16_t)(item.left + kMarginLeft);
    text.right = (int16_t)(item.right - kMarginRight);
    if (!label.empty())
      DrawText(hdc, label.c_str(), (int)label.size(), &text,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Drawn into the same rectangle as the label but right-aligned. DT_NOPREFIX keeps an ampersand
    // in the shortcut literal, while in the label it underlines the mnemonic.
    if (!shortcut.empty())
      DrawText(hdc, shortcut.c_str(), (int)shortcut.size(), &text,
               DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
  DeleteObject(menuBrush);
  DeleteObject(hiBrush);
  DeleteObject(frame);
}

LRESULT HandlePopup(Popup &p, HWND hwnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) {
  switch (msg) {
  case WM_CANCELMODE:
    // Another program was activated: the menu ends without a choice.
    if (p.tracker)
      p.tracker->done = true;
    return 0;
  case WM_ERASEBKGND:
    // Claims the background is erased: PaintPopup fills the whole client area itself, which avoids
    // a flash before each repaint.
    return 1;
  case WM_MOUSEACTIVATE:
    // A click in the popup must not take the activation away from the owner's window.
    return MA_NOACTIVATE;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (p.tracker)
      if (Menu *m = FindMenu(p.tracker->menu))
        PaintPopup(hwnd, hdc, *p.tracker, *m);
    EndPaint(hwnd, &ps);
    return 0;
  }
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

} // namespace

namespace win16::menu {

int Track(HMENU menu, int x, int y, HWND owner, UINT flags, bool *escaped) {
  Menu *m = FindMenu(menu);
  if (!m || m->items.empty())
    return -1;
  Tracker t;
  t.menu  = menu;
  t.owner = owner;
  t.flags = flags;
  Layout(t, *m);
  if (flags & kTrackCenter)
    x -= t.width / 2;
  else if (flags & kTrackRight)
    x -= t.width;
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  bool above  = (flags & kTrackAbove) != 0;
  // Opening upwards, y is the bottom edge: 400 with a height of 100 gives 300. Otherwise a popup
  // that would run off the bottom is moved up to end at the screen's edge: 450 on a screen of 480
  // becomes 380.
  if (above || y + t.height > screenH)
    y = above ? y - t.height : screenH - t.height;
  // The max comes last, so a popup larger than the screen starts at 0 and keeps its top left
  // corner visible.
  x = std::max(0, std::min(x, screenW - t.width));
  y = std::max(0, std::min(y, screenH - t.height));

  HWND popup = CreateWindowEx(
      WS_EX_TOPMOST, WIN16_MENU_CLASS, "", WS_POPUP, x, y, t.width, t.height,
      owner ? win16::user::GetTopLevel(owner) : 0, 0, 0, &t);
  if (!popup)
    return -1;
  t.popup = popup;
  // Needs t.popup set, and comes before ShowWindow so that the first paint already shows the
  // highlight.
  if (flags & kTrackByKeyboard)
    Step(t, *m, +1);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  UpdateWindow(popup);
  HWND oldCapture = GetCapture();
  // With the capture, mouse messages from outside the popup arrive here too, which is how
  // TrackMouse sees the press that ends the menu.
  SetCapture(popup);

  MSG msg;
  while (!t.done) {
    // Checked on each round, since a dispatched message may have destroyed either window.
    if (!IsWindow(popup) || (owner && !IsWindow(owner)))
      break;
    if (!GetMessage(&msg, 0, 0, 0)) {
      // GetMessage has consumed WM_QUIT. It is posted again so that the program's own loop ends as
      // well.
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (!TrackMessage(t, msg))
      DispatchMessage(&msg);
  }

  // Released only if still ours; the window that held the capture before gets it back, provided it
  // still exists.
  if (GetCapture() == popup)
    ReleaseCapture();
  if (oldCapture && IsWindow(oldCapture) && oldCapture != popup)
    SetCapture(oldCapture);
  if (IsWindow(popup))
    DestroyWindow(popup);
  if (escaped)
    *escaped = t.escaped;
  // The menu may have been destroyed or shortened while the loop ran, so it is looked up again and
  // the index is checked against its present size.
  m = FindMenu(menu);
  if (t.chosen < 0 || !m || t.chosen >= (int)m->items.size())
    return -1;
  return (int)m->items[(size_t)t.chosen].id;
}

} // namespace win16::menu

// ------------------------------------------------------------ public calls

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                    HWND hwnd, LPCRECT prcRect) {
  (void)nReserved;
  (void)prcRect;
  try {
    if (!FindMenu(hMenu) || !IsWindow(hwnd))
      return FALSE;
    // Sent before Track measures the menu, so the owner can still add, grey or check items.
    SendMessage(hwnd, WM_INITMENUPOPUP, hMenu, MAKELPARAM(0, FALSE));
    // Bits beyond the TPM_ ones mean nothing to a caller.
    int command = Track(hMenu, x, y, hwnd, uFlags & kTrackPopupMenuFlags);
    // Posted, not sent: the owner handles the command from its message loop, after this call has
    // returned.
    if (command >= 0 && IsWindow(hwnd))
      PostMessage(hwnd, WM_COMMAND, (WPARAM)command, 0);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}
