// defwnd.cpp - DefWindowProc: what a window does with the messages its
// own procedure passes on.
#include "menu/menu.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win16::user {
namespace {

SystemMenuOpener g_menuStandIn = nullptr; // a test's

void OpenSystemMenu(HWND hwnd, int x, int y, bool byKeyboard) {
  if (g_menuStandIn)
    g_menuStandIn(hwnd, x, y, byKeyboard);
  else
    menu::TrackSystemMenu(hwnd, x, y, byKeyboard);
}

// The icon of a minimized window: a click opens its system menu, a
// double click restores it.
void IconClick(HWND hwnd, int sx, int sy) {
  // The button must come up before a second press can be told from the first. The wait can outlive
  // the window, so the handle is looked up again before going on.
  WaitButtonUp(hwnd);
  if (!W(hwnd))
    return;
  // The menu waits for the double-click time: a second click in it
  // restores the window instead, as a double click on an icon does.
  if (AwaitInputDown(0, sx, sy, kDoubleClickMs)) {
    // Sent as a message instead of calling SysCommand, so the window's own procedure sees the
    // command first and can refuse it.
    Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    return;
  }
  IRect ic = IconRect(W(hwnd));
  OpenSystemMenu(hwnd, ic.left, ic.top, false);
}

void SysMenuAtBox(HWND hwnd, bool byKeyboard) {
  Window *w = W(hwnd);
  if (!w)
    return;
  // A child that passes the command on opens the menu of its top-level window, not one of its own.
  Window *top = TopOf(w);
  if (DrawsOwnIcon(top)) {
    IRect ic = IconRect(top);
    OpenSystemMenu(top->hwnd, ic.left, ic.top, byKeyboard);
    return;
  }
  IRect wr = WindowOnScreen(top);
  int f    = FrameWidth(top);
  // The menu hangs below the caption when there is one. With the window at (100, 50) and a 5-pixel
  // frame it opens at (105, 74), or at (105, 55) without a caption. The 19 matches the caption
  // inset that NcInsets adds to the top.
  OpenSystemMenu(top->hwnd, wr.left + f,
                 wr.top + f + (HasCaption(top) ? 19 : 0), byKeyboard);
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFF0) {
  case SC_CLOSE:
    Send(hwnd, WM_CLOSE, 0, 0);
    return 0;
  case SC_MINIMIZE:
    ShowWindow(hwnd, SW_MINIMIZE);
    return 0;
  case SC_MAXIMIZE:
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    return 0;
  case SC_RESTORE:
    if (IsIconic(hwnd) && !Send(hwnd, WM_QUERYOPEN, 0, 0))
      return 0;
    ShowWindow(hwnd, SW_RESTORE);
    return 0;
  case SC_MOVE: {
    POINT pt;
    GetCursorPos(&pt);
    MoveLoop(hwnd, pt.x, pt.y, true);
    return 0;
  }
  case SC_KEYMENU:
    // The menu key alone (no character) selects the box: menu-bar mode.
    if (lParam == 0) {
      if (Window *w = W(hwnd); w && !TopOf(w)->iconic) {
        menu::SelectSystemMenuBox(TopOf(w)->hwnd);
        return 0;
      }
    }
    SysMenuAtBox(hwnd, true);
    return 0;
  case SC_MOUSEMENU:
    SysMenuAtBox(hwnd, false);
    return 0;
  }
  return 0;
}

// The menu key (Alt, or F10) that this window procedure saw go down with
// nothing since: its release selects the system-menu box. A press that a
// menu's loop took never gets here, so its release does nothing.
int g_menuKeySeen = 0;

void MenuKey(HWND hwnd, UINT msg, WPARAM vk, LPARAM lParam) {
  bool menuKey = vk == VK_MENU || vk == VK_F10;
  if (msg == WM_SYSKEYDOWN || msg == WM_KEYDOWN) {
    if (!(lParam & 0x40000000L)) // a repeat changes nothing
      g_menuKeySeen = menuKey ? int(vk) : 0;
    return;
  }
  bool seen     = menuKey && g_menuKeySeen == int(vk);
  g_menuKeySeen = 0;
  if (seen && TakeMenuKeyUp(int(vk)))
    if (HWND top = GetTopLevel(hwnd);
        top && (GetWindowLong(top, GWL_STYLE) & WS_SYSMENU))
      Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
}

LRESULT NcButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  // Screen coordinates can be negative, for a maximized window hangs over the screen edge by its
  // frame. The cast keeps the sign: 0xFFFB is -5, not 65531.
  int sx = int16_t(LOWORD(lParam)), sy = int16_t(HIWORD(lParam));
  Window *w = W(hwnd);
  if (!w)
    return 0;
  switch (int16_t(hit)) {
  case HTCAPTION:
    if (w->iconic) {
      IconClick(hwnd, sx, sy);
      return 0;
    }
    // Only a top-level window is dragged by its caption; a press on a child's caption ends here.
    if (IsTop(w))
      MoveLoop(hwnd, sx, sy, false);
    return 0;
  case HTSYSMENU: {
    // A double click on the box closes; a single one, let go over the
    // box, opens the menu.
    if (!TrackCaptionPart(hwnd, HTSYSMENU) || !W(hwnd))
      return 0;
    if (PeekInputDown(0, sx, sy)) {
      Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    // The menu is opened through WM_SYSCOMMAND too, which comes back to SysMenuAtBox if the
    // window's procedure passes it on.
    Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
    return 0;
  }
  case HTMINBUTTON:
  case HTMAXBUTTON:
    TrackCaptionButton(hwnd, int16_t(hit));
    return 0;
  case HTVSCROLL:
    TrackScrollBar(hwnd, SB_VERT, sx, sy);
    return 0;
  case HTHSCROLL:
    TrackScrollBar(hwnd, SB_HORZ, sx, sy);
    return 0;
  }
  return 0;
}

// A window with a vertical scroll bar (else a horizontal one) that can
// move scrolls by the wheel as by its arrows: three lines a notch, the
// later Windows' default.
bool WheelScrolls(HWND hwnd, int delta) {
  Window *w = W(hwnd);
  if (!w || delta == 0)
    return false;
  // The vertical bar wins when both can move. A bar whose range is empty does not count, so the
  // wheel message can go on to the parent.
  int bar = -1;
  if ((w->style & WS_VSCROLL) && w->vscroll.max > w->vscroll.min)
    bar = SB_VERT;
  else if ((w->style & WS_HSCROLL) && w->hscroll.max > w->hscroll.min)
    bar = SB_HORZ;
  if (bar < 0)
    return false;
  // One notch is 120, so a delta of 120 gives 3 lines and -240 gives 6. A fine wheel's delta of 30
  // would round down to 0 and is raised to one line, so that small turns still move.
  int lines = std::abs(delta) * 3 / WHEEL_DELTA;
  if (lines == 0)
    lines = 1;
  UINT msg    = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  WPARAM code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
  // A scroll handler may destroy the window, so the handle is checked before each line and again
  // before the closing SB_ENDSCROLL.
  for (int i = 0; i < lines && W(hwnd); ++i)
    Send(hwnd, msg, code, 0);
  if (W(hwnd))
    Send(hwnd, msg, SB_ENDSCROLL, 0);
  return true;
}

// Tells the caller who owns the brush: with *temporary set the caller must delete it, otherwise it
// belongs to the class and must be left alone.
HBRUSH ClassBrush(Window *w, bool *temporary) {
  HBRUSH b   = w->cls->wc.hbrBackground;
  *temporary = false;
  // A COLOR_x + 1 value stands for that system colour.
  if (b >= 1 && b <= COLOR_BTNHIGHLIGHT + 1) {
    *temporary = true;
    // COLOR_WINDOW is 5, so a class that gives COLOR_WINDOW + 1 arrives here as 6 and gets system
    // colour 5. The offset leaves 0 free to mean no brush.
    return CreateSolidBrush(SysColor(b - 1));
  }
  return b;
}

} // namespace

// Returns the opener that was in place so that a test can put it back; null brings back the real
// menu.
SystemMenuOpener ReplaceSystemMenuForTest(SystemMenuOpener opener) {
  SystemMenuOpener old = g_menuStandIn;
  g_menuStandIn        = opener;
  return old;
}

namespace {

// Only the system-menu box and the caption give a double click a meaning
// of its own; elsewhere on the frame (the caption buttons, the scroll
// bars) a quick second press is the press it is.
LRESULT NcButtonDblClk(HWND hwnd, Window *w, WPARAM wParam, LPARAM lParam) {
  // The icon case comes before the maximize box, so a double click on an icon restores it even if
  // the window could be maximized. A caption with neither falls through to NcButtonDown and starts
  // a move like a single press.
  if (wParam == HTSYSMENU)
    Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  else if (wParam == HTCAPTION && w->iconic)
    Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  else if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
    Send(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
  else
    return NcButtonDown(hwnd, wParam, lParam);
  return 0;
}

LRESULT EraseBackground(HWND hwnd, Window *w, HDC hdc) {
  bool temporary;
  HBRUSH b = ClassBrush(w, &temporary);
  // Zero tells the sender that nothing was erased, which leaves the background to the window's own
  // painting.
  if (!b)
    return 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, b);
  if (temporary)
    DeleteObject(b);
  return 1;
}

LRESULT SetText(HWND hwnd, Window *w, const char *t) {
  // A null pointer empties the text. The text is stored before the frame is drawn because drawing
  // reads it from the window.
  w->text = t ? t : "";
  if (HasCaption(w)) {
    DrawNonClient(hwnd);
    if (w->native && S().backend->setTitle)
      S().backend->setTitle(w->native, w->text.c_str());
  }
  return TRUE;
}

LRESULT GetText(Window *w, char *buf, WPARAM size) {
  if (!buf || size == 0)
    return 0;
  // The size counts the terminating zero. A buffer of 5 with the text "Window" gets "Wind" and a
  // zero, and the result is 4.
  size_t n = std::min(w->text.size(), size_t(size) - 1);
  memcpy(buf, w->text.data(), n);
  buf[n] = 0;
  return LRESULT(n);
}

LRESULT SetCursorFor(HWND hwnd, Window *w, WPARAM wParam, LPARAM lParam) {
  // The parent is asked first, and by default asks its own parent, so the outermost window that
  // answers nonzero decides the cursor. The child sets one only if they all decline.
  if (!IsTop(w) && w->parent && Send(w->parent, WM_SETCURSOR, wParam, lParam))
    return TRUE;
  int hit = int16_t(LOWORD(lParam));
  if (hit == HTCLIENT) {
    // The parent's handler may have destroyed this window, so it is looked up again before its
    // class is read.
    if (!(w = W(hwnd)))
      return FALSE;
    if (HCURSOR c = ClassCursor(w->cls)) {
      SetCursor(c);
      return TRUE;
    }
    return FALSE;
  }
  // A child hit at HTNOWHERE leaves the cursor as it is; any other part of a frame shows the
  // arrow.
  if (IsTop(w) || hit != HTNOWHERE)
    SetCursor(LoadCursor(0, IDC_ARROW));
  return FALSE;
}

} // namespace

} // namespace win16::user

using namespace win16;
using namespace win16::user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  switch (msg) {
  case WM_NCCREATE: {
    auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      w->text = cs->lpszName;
    return TRUE;
  }
  case WM_NCCALCSIZE:
    return 0;
  case WM_NCPAINT:
    DrawNonClient(hwnd);
    return 0;
  case WM_NCACTIVATE:
    if (w->ncActive != bool(wParam)) {
      w->ncActive = wParam != 0;
      DrawNonClient(hwnd);
    }
    return TRUE;
  case WM_NCHITTEST:
    return HitTest(w, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
  case WM_NCLBUTTONDOWN:
    return NcButtonDown(hwnd, wParam, lParam);
  case WM_NCLBUTTONDBLCLK:
    return NcButtonDblClk(hwnd, w, wParam, lParam);
  case WM_ERASEBKGND:
    return EraseBackground(hwnd, w, HDC(wParam));
  case WM_ICONERASEBKGND:
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_SETTEXT:
    return SetText(hwnd, w, reinterpret_cast<const char *>(lParam));
  case WM_GETTEXT:
    return GetText(w, reinterpret_cast<char *>(lParam), wParam);
  case WM_GETTEXTLENGTH:
    return LRESULT(w->text.size());
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  case WM_SYSCOMMAND:
    return SysCommand(hwnd, wParam, lParam);
  case WM_SYSKEYDOWN:
    MenuKey(hwnd, msg, wParam, lParam);
    if (wParam == VK_F4 && (lParam & KF_ALTDOWN_LPARAM))
      Send(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
    // An active icon has no focus, so its keys come here: Enter restores.
    else if (wParam == VK_RETURN && IsTop(w) && w->iconic)
      Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
  case WM_SYSCHAR:
    if (wParam == ' ' && (lParam & KF_ALTDOWN_LPARAM))
      Send(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
    return 0;
  case WM_SYSKEYUP:
  case WM_KEYDOWN:
  case WM_KEYUP:
    MenuKey(hwnd, msg, wParam, lParam);
    return 0;
  case WM_CHAR:
    return 0;
  case WM_CTLCOLOR: {
    HDC hdc = HDC(wParam);
    SetBkColor(hdc, SysColor(COLOR_WINDOW));
    SetTextColor(hdc, SysColor(COLOR_WINDOWTEXT));
    return LRESULT(GetStockObject(WHITE_BRUSH));
  }
  case WM_SETCURSOR:
    return SetCursorFor(hwnd, w, wParam, lParam);
  case WM_MOUSEACTIVATE:
    if (!IsTop(w) && w->parent) {
      LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
      if (r)
        return r;
    }
    return MA_ACTIVATE;
  case WM_ACTIVATE:
    if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam))
      SetFocus(hwnd);
    return 0;
  case WM_MOUSEWHEEL:
    if (WheelScrolls(hwnd, int16_t(wParam)))
      return 0;
    if (!IsTop(w) && w->parent)
      return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
    return 0;
  case WM_CANCELMODE:
    if (GetCapture() == hwnd)
      ReleaseCapture();
    return 0;
  case WM_QUERYOPEN:
  case WM_QUERYENDSESSION:
    return TRUE;
  case WM_QUERYDRAGICON:
    return LRESULT(w->cls->wc.hIcon);
  case WM_SHOWWINDOW:
  case WM_GETDLGCODE:
  case WM_QUERYNEWPALETTE:
  case WM_PALETTECHANGED:
  case WM_PALETTEISCHANGING:
  default:
    return 0;
  }
}
