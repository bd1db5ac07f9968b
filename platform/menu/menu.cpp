// menu.cpp - popup menus: the menu table, the system menu of a window and
// the modal tracking of a popup with the mouse and the keyboard.
//
// Not implemented: menu bars, cascading popups (an MF_POPUP item is shown
// but does not open), MF_BITMAP and MF_OWNERDRAW items, MF_MENUBREAK
// columns.
#include "dialog/dlgpriv.h"
#include "menu/menu.h"
#include "user/user.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

struct MenuItem {
  UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  UINT id    = 0; // the command, or the submenu for MF_POPUP
  std::string text;
};

struct Menu {
  std::vector<MenuItem> items;
};

std::map<HMENU, Menu> &Menus() {
  static std::map<HMENU, Menu> menus;
  return menus;
}

// Each window's own copy of the system menu, made by GetSystemMenu.
std::map<HWND, HMENU> &SystemMenus() {
  static std::map<HWND, HMENU> menus;
  return menus;
}

Menu *FindMenu(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu() {
  static uint16_t next = 0x3000;
  auto &menus          = Menus();
  for (int tries = 0; tries < 0x10000; ++tries) {
    uint16_t h = next++;
    if (h == 0 || menus.count(h))
      continue;
    menus[h] = Menu();
    return h;
  }
  return 0;
}

void DestroyMenuTree(HMENU h, int depth = 0) {
  Menu *m = FindMenu(h);
  if (!m || depth > 16)
    return;
  std::vector<HMENU> popups;
  for (const MenuItem &it : m->items)
    if (it.flags & MF_POPUP)
      popups.push_back((HMENU)it.id);
  Menus().erase(h);
  for (HMENU p : popups)
    DestroyMenuTree(p, depth + 1);
}

// Finds an item by position or by command (also inside submenus).
struct ItemRef {
  Menu *menu   = nullptr;
  size_t index = 0;
};

ItemRef FindItem(HMENU h, UINT position, UINT flags, int depth = 0) {
  Menu *m = FindMenu(h);
  if (!m || depth > 16)
    return {};
  if (flags & MF_BYPOSITION) {
    if (position < m->items.size())
      return {m, position};
    return {};
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (it.flags & MF_POPUP) {
      ItemRef sub = FindItem((HMENU)it.id, position, flags, depth + 1);
      if (sub.menu)
        return sub;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == position) {
      return {m, i};
    }
  }
  return {};
}

MenuItem MakeItem(UINT flags, UINT id, LPCSTR text) {
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR |
                        MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK);
  item.id    = (flags & MF_SEPARATOR) ? 0 : id;
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
    item.text = text;
  return item;
}

// ---------------------------------------------------------- system menu

HMENU BuildSystemMenu(HWND hwnd) {
  HMENU menu = NewMenu();
  if (!menu)
    return 0;
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // Only a window that can be minimized or maximized can be restored: a
  // dialog box's menu holds Move and Close alone.
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
  if (style & WS_THICKFRAME)
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
  if (style & WS_MINIMIZEBOX)
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  if (style & WS_MAXIMIZEBOX)
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return menu;
}

// Greys what does not apply to the window's state: Restore when it is
// normal, Minimize when minimized, Maximize when maximized, Size and Move
// when they cannot be done.
void UpdateSystemMenuState(HWND hwnd, HMENU menu) {
  bool iconic = IsIconic(hwnd) != 0, zoomed = IsZoomed(hwnd) != 0;
  auto set = [&](UINT id, bool enabled) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  };
  set(SC_RESTORE, iconic || zoomed);
  set(SC_MOVE, !zoomed);
  set(SC_SIZE, !iconic && !zoomed);
  set(SC_MINIMIZE, !iconic);
  set(SC_MAXIMIZE, !zoomed);
  set(SC_CLOSE, true);
}

void SweepSystemMenus() {
  auto &sys = SystemMenus();
  for (auto it = sys.begin(); it != sys.end();) {
    if (!IsWindow(it->first)) {
      DestroyMenuTree(it->second);
      it = sys.erase(it);
    } else {
      ++it;
    }
  }
}

// ------------------------------------------------------------ tracking

constexpr int kMarginLeft  = 16; // room for a check mark
constexpr int kMarginRight = 16;
constexpr int kShortcutGap = 16;
constexpr int kSeparatorH  = 8;

struct Tracker {
  HMENU menu     = 0;
  HWND popup     = 0;
  HWND owner     = 0;
  bool isSystem  = false;
  int selected   = -1;
  int itemHeight = 18;
  int width      = 0;
  int height     = 0;
  int labelWidth = 0;
  std::vector<int> tops; // item top edges, client pixels
  bool done    = false;
  bool escaped = false; // ended by Esc, not by Alt, F10 or a click
  int chosen   = -1;
};

std::map<HWND, Tracker *> &Trackers() {
  static std::map<HWND, Tracker *> trackers;
  return trackers;
}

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

void Layout(Tracker &t, const Menu &m) {
  HDC hdc     = CreateCompatibleDC(0);
  HGDIOBJ old = hdc ? SelectObject(hdc, GetStockObject(SYSTEM_FONT)) : 0;
  TEXTMETRIC tm{};
  if (hdc)
    GetTextMetrics(hdc, &tm);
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
  t.tops.push_back(y);
  t.labelWidth = labelW;
  t.width      = 2 + kMarginLeft + labelW + (shortcutW ? kShortcutGap : 0) +
            shortcutW + kMarginRight;
  t.height = y + 1;
  if (old)
    SelectObject(hdc, old);
  if (hdc)
    DeleteDC(hdc);
}

bool Selectable(const Menu &m, int i) {
  return i >= 0 && i < (int)m.items.size() &&
         !(m.items[(size_t)i].flags & MF_SEPARATOR);
}
bool Enabled(const Menu &m, int i) {
  return Selectable(m, i) &&
         !(m.items[(size_t)i].flags & (MF_GRAYED | MF_DISABLED));
}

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
  if (IsWindow(t.popup)) {
    InvalidateRect(t.popup, nullptr, FALSE);
    UpdateWindow(t.popup);
  }
}

int ItemAt(const Tracker &t, const Menu &m, POINT screen) {
  RECT rc;
  GetWindowRect(t.popup, &rc);
  if (!PtInRect(&rc, screen))
    return -2; // outside the popup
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
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : ((i + direction) % n + n) % n;
    if (Selectable(m, i)) {
      Select(t, i);
      return;
    }
  }
}

void Choose(Tracker &t, const Menu &m, int index) {
  if (!Enabled(m, index))
    return;
  if (m.items[(size_t)index].flags & MF_POPUP)
    return; // cascades: not done
  t.chosen = index;
  t.done   = true;
}

POINT MessageScreenPoint(const MSG &msg) {
  POINT pt{(int16_t)LOWORD(msg.lParam), (int16_t)HIWORD(msg.lParam)};
  bool nonClient =
      msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP;
  if (!nonClient && msg.hwnd)
    ClientToScreen(msg.hwnd, &pt);
  return pt;
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP) ||
         m == WM_NCLBUTTONDBLCLK;
}

// One message of the tracking loop; true when the loop ate it.
bool TrackMessage(Tracker &t, const MSG &msg, bool rightButton) {
  Menu *m = FindMenu(t.menu);
  if (!m) {
    t.done = true;
    return true;
  }
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    switch (msg.wParam) {
    case VK_UP:
      Step(t, *m, -1);
      break;
    case VK_DOWN:
      Step(t, *m, +1);
      break;
    case VK_HOME:
      t.selected = -1;
      Step(t, *m, +1);
      break;
    case VK_END:
      t.selected = -1;
      Step(t, *m, -1);
      break;
    case VK_RETURN:
      if (t.selected >= 0)
        Choose(t, *m, t.selected);
      break;
    case VK_ESCAPE:
      t.escaped = true;
      t.done    = true;
      break;
    case VK_MENU:
    case VK_F10:
      t.done = true;
      break;
    }
    return true;
  case WM_CHAR:
  case WM_SYSCHAR: {
    unsigned key = win16::user::FoldKey(msg.wParam);
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (m->items[i].flags & MF_SEPARATOR)
        continue;
      if (win16::user::MnemonicOf(m->items[i].text) == key) {
        Select(t, (int)i);
        Choose(t, *m, (int)i);
        break;
      }
    }
    return true;
  }
  case WM_KEYUP:
  case WM_SYSKEYUP:
    return true;
  }
  if (!IsMouseMessage(msg.message))
    return false;

  POINT pt  = MessageScreenPoint(msg);
  int index = ItemAt(t, *m, pt);
  switch (msg.message) {
  case WM_MOUSEMOVE:
  case WM_NCMOUSEMOVE:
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
      if (t.isSystem && !IsIconic(t.owner) &&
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
    if (index >= 0)
      Choose(t, *m, index);
    break;
  case WM_RBUTTONUP:
  case WM_NCRBUTTONUP:
    if (rightButton && index >= 0)
      Choose(t, *m, index);
    break;
  }
  return true;
}

LRESULT PopupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct RegisterPopupClass {
  RegisterPopupClass() {
    win16::RegisterSystemClass(WIN16_MENU_CLASS, PopupWndProc, CS_SAVEBITS);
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
  for (size_t i = 0; i < m.items.size() && i + 1 < t.tops.size(); ++i) {
    const MenuItem &it = m.items[i];
    RECT item;
    SetRect(&item, 1, t.tops[i], rc.right - 1, t.tops[i + 1]);
    if (it.flags & MF_SEPARATOR) {
      RECT line;
      int mid = (item.top + item.bottom) / 2;
      SetRect(&line, item.left, mid, item.right, mid + 1);
      FillRect(hdc, &line, frame);
      continue;
    }
    bool selected = (int)i == t.selected;
    bool grey     = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (selected)
      FillRect(hdc, &item, hiBrush);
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
    if (!shortcut.empty())
      DrawText(hdc, shortcut.c_str(), (int)shortcut.size(), &text,
               DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
  DeleteObject(menuBrush);
  DeleteObject(hiBrush);
  DeleteObject(frame);
}

LRESULT PopupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_CANCELMODE: {
    // Another program was activated: the menu ends without a choice.
    auto it = Trackers().find(hwnd);
    if (it != Trackers().end())
      it->second->done = true;
    return 0;
  }
  case WM_ERASEBKGND:
    return 1;
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    auto it = Trackers().find(hwnd);
    if (it != Trackers().end())
      if (Menu *m = FindMenu(it->second->menu))
        PaintPopup(hwnd, hdc, *it->second, *m);
    EndPaint(hwnd, &ps);
    return 0;
  }
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Shows the popup at x, y (screen), kept on the screen, and runs the
// modal loop; the chosen item's command, or -1 (with *escaped telling
// whether Esc closed it).
int Track(HMENU menu, int x, int y, HWND owner, bool isSystem, bool byKeyboard,
          UINT flags, bool placeAbove, bool *escaped = nullptr) {
  Menu *m = FindMenu(menu);
  if (!m || m->items.empty())
    return -1;
  Tracker t;
  t.menu     = menu;
  t.owner    = owner;
  t.isSystem = isSystem;
  Layout(t, *m);
  if (flags & TPM_CENTERALIGN)
    x -= t.width / 2;
  else if (flags & TPM_RIGHTALIGN)
    x -= t.width;
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  if (placeAbove || y + t.height > screenH)
    y = placeAbove ? y - t.height : screenH - t.height;
  x = std::max(0, std::min(x, screenW - t.width));
  y = std::max(0, std::min(y, screenH - t.height));

  HWND popup = CreateWindowEx(
      WS_EX_TOPMOST, WIN16_MENU_CLASS, "", WS_POPUP, x, y, t.width, t.height,
      owner ? win16::user::GetTopLevel(owner) : 0, 0, 0, nullptr);
  if (!popup)
    return -1;
  t.popup           = popup;
  Trackers()[popup] = &t;
  if (byKeyboard)
    Step(t, *m, +1);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  UpdateWindow(popup);
  HWND oldCapture = GetCapture();
  SetCapture(popup);

  MSG msg;
  while (!t.done) {
    if (!IsWindow(popup) || (owner && !IsWindow(owner)))
      break;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (!TrackMessage(t, msg, (flags & TPM_RIGHTBUTTON) != 0))
      DispatchMessage(&msg);
  }

  if (GetCapture() == popup)
    ReleaseCapture();
  if (oldCapture && IsWindow(oldCapture) && oldCapture != popup)
    SetCapture(oldCapture);
  Trackers().erase(popup);
  if (IsWindow(popup))
    DestroyWindow(popup);
  if (escaped)
    *escaped = t.escaped;
  m = FindMenu(menu);
  if (t.chosen < 0 || !m || t.chosen >= (int)m->items.size())
    return -1;
  return (int)m->items[(size_t)t.chosen].id;
}

bool MenuBarLoop(HWND top);

// Menu-bar mode, from the menu key alone or after Esc closed the system
// menu: the box is selected, Enter, an arrow up or down or the space bar
// (the system menu's own key) opens the menu, Left and Right find nothing
// else to move to, and Esc, Alt, F10 or a press of the mouse anywhere
// (held by the capture, it does nothing else) leave. True: open the menu.
bool MenuBarMode(HWND top) {
  SetCapture(top);
  bool reopen = MenuBarLoop(top);
  if (GetCapture() == top)
    ReleaseCapture();
  return reopen && IsWindow(top);
}

// The messages of menu-bar mode; true: open the menu again.
bool MenuBarLoop(HWND top) {
  MSG msg;
  for (;;) {
    if (!IsWindow(top))
      return false;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage((int)msg.wParam);
      return false;
    }
    // WM_CANCELMODE took the capture away: another program was activated.
    if (GetCapture() != top)
      return false;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (msg.wParam) {
      case VK_RETURN:
      case VK_DOWN:
      case VK_UP:
        return true;
      case VK_ESCAPE:
      case VK_MENU:
      case VK_F10:
        return false;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_SPACE: // its character opens the menu
        continue;
      default:
        MessageBeep(0);
        continue;
      }
    case WM_CHAR:
    case WM_SYSCHAR:
      // No other menu to choose by its letter.
      if (msg.wParam == ' ')
        return true;
      continue;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      continue;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return false;
    default:
      DispatchMessage(&msg);
    }
  }
}

// Opens a window's system menu; barFirst: from menu-bar mode, with the
// box selected and the menu opened only when that mode asks.
void OpenSystemMenu(HWND hwnd, int screenX, int screenY, bool byKeyboard,
                    bool barFirst = false) {
  try {
    HWND top = win16::user::GetTopLevel(hwnd);
    if (!top)
      top = hwnd;
    if (!IsWindow(top) || !(GetWindowLong(top, GWL_STYLE) & WS_SYSMENU))
      return;
    SweepSystemMenus();
    auto found     = SystemMenus().find(top);
    bool temporary = found == SystemMenus().end();
    HMENU menu     = temporary ? BuildSystemMenu(top) : found->second;
    if (!menu)
      return;
    UpdateSystemMenuState(top, menu);
    SendMessage(top, WM_INITMENU, menu, 0);
    SendMessage(top, WM_INITMENUPOPUP, menu, MAKELPARAM(0, TRUE));
    int x = screenX, y = screenY;
    bool above = false;
    if (IsIconic(top)) {
      // From the icon at the bottom of the screen the menu opens upwards.
      win16::IRect r = win16::user::WindowRectOnScreen(top);
      if (!r.Empty()) {
        x     = r.left;
        y     = r.top;
        above = true;
      }
    } else {
      // Right below the system-menu box, at the client area's corner.
      win16::IRect r = win16::user::ClientRectOnScreen(top);
      x              = r.left;
      y              = r.top;
    }
    // The box shows inverted for as long as its menu is open; an icon has
    // no box.
    bool box = !IsIconic(top);
    if (box)
      win16::user::SetSystemMenuOpen(top, true);
    int command = -1;
    bool open   = !barFirst || (box && MenuBarMode(top) && IsWindow(top));
    if (barFirst && open)
      UpdateSystemMenuState(top, menu);
    for (; open;) {
      bool escaped = false;
      command = Track(menu, x, y, top, true, byKeyboard, 0, above, &escaped);
      // An icon has no box to stay selected: Esc ends there.
      if (command >= 0 || !escaped || !box || !MenuBarMode(top) ||
          !IsWindow(top))
        break;
      UpdateSystemMenuState(top, menu);
      byKeyboard = true;
    }
    if (box)
      win16::user::SetSystemMenuOpen(top, false);
    if (temporary)
      DestroyMenu(menu);
    if (command >= 0 && IsWindow(top))
      PostMessage(top, WM_SYSCOMMAND, (WPARAM)command, 0);
  } catch (const std::bad_alloc &) {
  }
}

} // namespace

void win16::menu::TrackSystemMenu(HWND hwnd, int screenX, int screenY,
                                  bool byKeyboard) {
  OpenSystemMenu(hwnd, screenX, screenY, byKeyboard);
}

void win16::menu::SelectSystemMenuBox(HWND top) {
  OpenSystemMenu(top, 0, 0, true, true);
}

namespace win16::menu {
void ForgetSystemMenu(HWND hwnd) {
  auto &sys = SystemMenus();
  auto it   = sys.find(hwnd);
  if (it == sys.end())
    return;
  DestroyMenuTree(it->second);
  sys.erase(it);
}
} // namespace win16::menu

// ------------------------------------------------------------ public calls

HMENU GetSystemMenu(HWND hwnd, BOOL bRevert) {
  try {
    if (!IsWindow(hwnd))
      return 0;
    SweepSystemMenus();
    auto &sys = SystemMenus();
    auto it   = sys.find(hwnd);
    if (bRevert) {
      if (it != sys.end()) {
        DestroyMenuTree(it->second);
        sys.erase(it);
      }
      return 0;
    }
    if (it != sys.end())
      return it->second;
    HMENU menu = BuildSystemMenu(hwnd);
    if (!menu)
      return 0;
    UpdateSystemMenuState(hwnd, menu);
    sys[hwnd] = menu;
    return menu;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

HMENU CreatePopupMenu(void) {
  try {
    return NewMenu();
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL DestroyMenu(HMENU hMenu) {
  if (!FindMenu(hMenu))
    return FALSE;
  auto &sys = SystemMenus();
  for (auto it = sys.begin(); it != sys.end(); ++it)
    if (it->second == hMenu) {
      sys.erase(it);
      break;
    }
  DestroyMenuTree(hMenu);
  return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
  try {
    Menu *m = FindMenu(hMenu);
    if (!m)
      return FALSE;
    m->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT uIDNewItem,
                LPCSTR lpNewItem) {
  try {
    Menu *m = FindMenu(hMenu);
    if (!m)
      return FALSE;
    MenuItem item = MakeItem(uFlags, uIDNewItem, lpNewItem);
    if (uFlags & MF_BYPOSITION) {
      size_t at = std::min<size_t>(uPosition, m->items.size());
      m->items.insert(m->items.begin() + (long)at, item);
      return TRUE;
    }
    ItemRef ref = FindItem(hMenu, uPosition, MF_BYCOMMAND);
    if (!ref.menu)
      return FALSE;
    ref.menu->items.insert(ref.menu->items.begin() + (long)ref.index, item);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}

static BOOL TakeOut(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroy) {
  ItemRef ref = FindItem(hMenu, uPosition, uFlags);
  if (!ref.menu)
    return FALSE;
  MenuItem item = ref.menu->items[ref.index];
  ref.menu->items.erase(ref.menu->items.begin() + (long)ref.index);
  if (destroy && (item.flags & MF_POPUP))
    DestroyMenuTree((HMENU)item.id);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOut(hMenu, uPosition, uFlags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOut(hMenu, uPosition, uFlags, false);
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  ItemRef ref = FindItem(hMenu, uIDEnableItem, uEnable);
  if (!ref.menu)
    return -1;
  MenuItem &item = ref.menu->items[ref.index];
  UINT previous  = item.flags & (MF_GRAYED | MF_DISABLED);
  item.flags     = (item.flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) |
               (uEnable & (MF_GRAYED | MF_DISABLED));
  return (BOOL)previous;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  ItemRef ref = FindItem(hMenu, uIDCheckItem, uCheck);
  if (!ref.menu)
    return (DWORD)-1;
  MenuItem &item = ref.menu->items[ref.index];
  DWORD previous = item.flags & MF_CHECKED;
  item.flags     = (item.flags & ~(UINT)MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

int GetMenuItemCount(HMENU hMenu) {
  Menu *m = FindMenu(hMenu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  Menu *m = FindMenu(hMenu);
  if (!m || nPos < 0 || nPos >= (int)m->items.size())
    return 0xFFFF;
  const MenuItem &item = m->items[(size_t)nPos];
  if (item.flags & MF_POPUP)
    return 0xFFFF;
  return item.id;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount,
                  UINT uFlag) {
  if (lpString && nMaxCount > 0)
    lpString[0] = '\0';
  ItemRef ref = FindItem(hMenu, uIDItem, uFlag);
  if (!ref.menu)
    return 0;
  const std::string &text = ref.menu->items[ref.index].text;
  if (!lpString || nMaxCount <= 0)
    return (int)text.size();
  int n = std::min((int)text.size(), nMaxCount - 1);
  memcpy(lpString, text.data(), (size_t)n);
  lpString[n] = '\0';
  return n;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  ItemRef ref = FindItem(hMenu, uId, uFlags);
  if (!ref.menu)
    return 0xFFFF;
  const MenuItem &item = ref.menu->items[ref.index];
  UINT state =
      item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR |
                    MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK);
  if (item.flags & MF_POPUP) {
    int count = GetMenuItemCount((HMENU)item.id);
    state     = (UINT)(((count < 0 ? 0 : count) & 0xFF) << 8) | (state & 0xFF);
  }
  return state;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                    HWND hwnd, LPCRECT prcRect) {
  (void)nReserved;
  (void)prcRect;
  try {
    if (!FindMenu(hMenu) || !IsWindow(hwnd))
      return FALSE;
    SendMessage(hwnd, WM_INITMENUPOPUP, hMenu, MAKELPARAM(0, FALSE));
    int command = Track(hMenu, x, y, hwnd, false, false, uFlags, false);
    if (command >= 0 && IsWindow(hwnd))
      PostMessage(hwnd, WM_COMMAND, (WPARAM)command, 0);
    return TRUE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}
