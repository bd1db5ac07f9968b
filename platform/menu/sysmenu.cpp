// sysmenu.cpp - the system menu of a window: the copy each window keeps
// once it asks for it (GetSystemMenu), opening the menu from its box, the
// icon or the keyboard, and menu-bar mode, where the box is selected and
// the menu not yet open.
#include "menu/menu.h"
#include "menu/menupriv.h"
#include "user/user.h"

#include <map>
#include <new>

using namespace win16::menu;

namespace {

// Each window's own copy of the system menu, made by GetSystemMenu.
std::map<HWND, HMENU> &SystemMenus() {
  static std::map<HWND, HMENU> menus;
  return menus;
}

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

// Drops the copies of windows that have gone.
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

// ----------------------------------------------------------- menu-bar mode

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

// ------------------------------------------------------------- opening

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
      UINT flags   = kTrackSystemMenu | (byKeyboard ? kTrackByKeyboard : 0) |
                   (above ? kTrackAbove : 0);
      command = Track(menu, x, y, top, flags, &escaped);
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

void ForgetSystemMenuHandle(HMENU menu) {
  auto &sys = SystemMenus();
  for (auto it = sys.begin(); it != sys.end(); ++it)
    if (it->second == menu) {
      sys.erase(it);
      break;
    }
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
