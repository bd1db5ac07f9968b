// geometry.cpp - where windows are: the frame's insets, the client area,
// positions in the surface and on the screen, the window under a point
// and the rectangle calls.
#include "user/user.h"
#include "user/wnd.h"

#include <algorithm>

namespace win16::user {

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask must match; a
// plain test for nonzero would give a caption to a window that only has a border.
bool HasCaption(const Window *w) {
  return (w->style & WS_CAPTION) == WS_CAPTION;
}

bool HasDlgFrame(const Window *w) {
  if (w->exStyle & WS_EX_DLGMODALFRAME)
    return true;
  // WS_DLGFRAME without WS_BORDER; with both bits set the style is a caption, and this test fails.
  if ((w->style & WS_CAPTION) == WS_DLGFRAME)
    return true;
  // The dialog styles live in the low word; they mean something else for
  // the controls, so only a top-level window reads DS_MODALFRAME.
  return IsTop(w) && (w->style & DS_MODALFRAME);
}

// The wide frames are tested first because their styles may also carry WS_BORDER. A captioned
// window with neither a dialog nor a thick frame gets 1, since WS_CAPTION contains WS_BORDER.
int FrameWidth(const Window *w) {
  if (HasDlgFrame(w) || (w->style & WS_THICKFRAME))
    return 5;
  if (w->style & (WS_BORDER | WS_DLGFRAME))
    return 1;
  return 0;
}

static constexpr int kCaptionBar = 18; // caption buttons are 18 x 18
static constexpr int kScrollSize = 17;

// A thick-framed window with a caption and a vertical scroll bar gets left 5, top 5 + 18 + 1 = 24,
// right 5 + 17 = 22 and bottom 5. SysMenuAtBox in defwnd.cpp adds the same 19 for the caption, so
// the two must change together.
Insets NcInsets(const Window *w) {
  Insets in;
  int f   = FrameWidth(w);
  in.left = in.right = in.top = in.bottom = f;
  if (HasCaption(w))
    in.top += kCaptionBar + 1;
  if (w->style & WS_VSCROLL)
    in.right += kScrollSize;
  if (w->style & WS_HSCROLL)
    in.bottom += kScrollSize;
  int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
  // A window smaller than its frame has an empty client area.
  if (in.left + in.right > cx)
    in.right = std::max(0, cx - in.left);
  if (in.top + in.bottom > cy)
    in.bottom = std::max(0, cy - in.top);
  return in;
}

IRect ClientInWindow(const Window *w) {
  Insets in = NcInsets(w);
  int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
  IRect r{in.left, in.top, cx - in.right, cy - in.bottom};
  // NcInsets cuts only the right and bottom insets. A window 3 wide with a frame of 5 keeps left 5
  // and gets right 3, which this raises to 5 so that the width is 0 and not negative.
  if (r.right < r.left)
    r.right = r.left;
  if (r.bottom < r.top)
    r.bottom = r.top;
  return r;
}

// A child's rect is relative to its parent's client area, so each step up adds the child's
// position and the parent's client offset. The top-level window adds no position of its own, as
// the surface starts at its corner. A child at (10, 20) in a top-level window with insets 5 and 24
// lies at (15, 44).
void OriginInSurface(const Window *w, int *x, int *y) {
  int ox = 0, oy = 0;
  while (w && !IsTop(w)) {
    ox += w->rect.left;
    oy += w->rect.top;
    const Window *p = W(w->parent);
    if (!p)
      break;
    IRect pc = ClientInWindow(p);
    ox += pc.left;
    oy += pc.top;
    w = p;
  }
  *x = ox;
  *y = oy;
}

IRect WindowInSurface(const Window *w) {
  int x, y;
  OriginInSurface(w, &x, &y);
  return {x, y, x + (w->rect.right - w->rect.left),
          y + (w->rect.bottom - w->rect.top)};
}

IRect ClientInSurface(const Window *w) {
  int x, y;
  OriginInSurface(w, &x, &y);
  return ClientInWindow(w).Offset(x, y);
}

IRect WindowOnScreen(const Window *w) {
  Window *top = TopOf(const_cast<Window *>(w));
  if (!top)
    return {};
  IRect r = WindowInSurface(w);
  return r.Offset(top->rect.left, top->rect.top);
}

IRect ClientOnScreen(const Window *w) {
  Window *top = TopOf(const_cast<Window *>(w));
  if (!top)
    return {};
  return ClientInSurface(w).Offset(top->rect.left, top->rect.top);
}

// One hidden ancestor hides everything below it. Minimizing counts at the top-level window only,
// and a parent chain that ends before reaching one gives false.
bool ReallyVisible(const Window *w) {
  while (w) {
    if (!(w->style & WS_VISIBLE))
      return false;
    if (IsTop(w))
      return !w->iconic;
    w = W(w->parent);
  }
  return false;
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

// The desktop has no window of its own here; this handle stands for the
// screen in the rectangle calls.
static constexpr HWND kDesktop = 0x00FF;
HWND GetDesktopWindow(void) {
  return kDesktop;
}

// The deepest enabled, visible window under a screen point, honouring
// HTTRANSPARENT; *hit gets its hit-test code.
HWND win16::user::WindowAt(int sx, int sy, int *hit) {
  State &s = S();
  *hit     = HTNOWHERE;
  // The first window that contains the point wins, so the order of topLevels decides between
  // overlapping windows.
  for (HWND h : s.topLevels) {
    Window *t = W(h);
    if (!t || !(t->style & WS_VISIBLE))
      continue;
    if (t->iconic) {
      if (DrawsOwnIcon(t) && IconRect(t).Contains(sx, sy)) {
        *hit = HTCAPTION;
        return h;
      }
      continue;
    }
    if (!t->rect.Contains(sx, sy))
      continue;
    Window *cur = t;
    for (;;) {
      // On the frame or the scroll bars the children are not asked: they show only inside the
      // client area.
      IRect c = ClientOnScreen(cur);
      if (!c.Contains(sx, sy))
        break;
      Window *next = nullptr;
      for (HWND ch : cur->children) {
        Window *k = W(ch);
        if (!k || !(k->style & WS_VISIBLE) || (k->style & WS_DISABLED))
          continue;
        if (!WindowOnScreen(k).Contains(sx, sy))
          continue;
        LRESULT r = Send(ch, WM_NCHITTEST, 0, MAKELPARAM(sx, sy));
        // The window procedure may destroy the child while answering. The search then gives up,
        // with *hit still HTNOWHERE.
        if (!W(ch))
          return 0;
        if (r == HTTRANSPARENT)
          continue;
        next = W(ch);
        break;
      }
      if (!next)
        break;
      cur = next;
    }
    // The loop kept the window but not its answer, so a chosen child is asked a second time for
    // its code.
    LRESULT r = Send(cur->hwnd, WM_NCHITTEST, 0, MAKELPARAM(sx, sy));
    *hit      = int(int16_t(r));
    return W(cur->hwnd) ? cur->hwnd : 0;
  }
  return 0;
}

HWND WindowFromPoint(POINT pt) {
  int hit;
  return WindowAt(pt.x, pt.y, &hit);
}

// Takes client coordinates and looks at direct children only, hidden and disabled ones included,
// without sending messages. A point outside the client area gives 0; one over no child gives the
// parent itself.
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt) {
  Window *p = W(hwndParent);
  if (!p)
    return 0;
  IRect c = ClientInWindow(p);
  if (!IRect{0, 0, c.right - c.left, c.bottom - c.top}.Contains(pt.x, pt.y))
    return 0;
  for (HWND ch : p->children) {
    Window *k = W(ch);
    if (k && k->rect.Contains(pt.x, pt.y))
      return ch;
  }
  return hwndParent;
}

// For a thick frame with a caption, a client area of (0, 0, 100, 100) becomes (-5, -24, 105, 105).
// The menu flag does not change the result.
void AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
  if (!lpRect)
    return;
  // The same insets a window of this style gets, from a window too big
  // for them to be cut.
  Window probe;
  probe.style    = dwStyle;
  probe.exStyle  = dwExStyle;
  probe.rect     = {0, 0, 0x4000, 0x4000};
  Insets in      = NcInsets(&probe);
  lpRect->left   = int16_t(lpRect->left - in.left);
  lpRect->top    = int16_t(lpRect->top - in.top);
  lpRect->right  = int16_t(lpRect->right + in.right);
  lpRect->bottom = int16_t(lpRect->bottom + in.bottom);
}

void AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

// RECT fields are 16 bits wide here, so coordinates must lie within -32768 to 32767 to survive.
static void ToRECT(const IRect &r, LPRECT out) {
  out->left   = int16_t(r.left);
  out->top    = int16_t(r.top);
  out->right  = int16_t(r.right);
  out->bottom = int16_t(r.bottom);
}

void GetWindowRect(HWND hwnd, LPRECT lpRect) {
  if (!lpRect)
    return;
  if (hwnd == kDesktop) {
    int cx, cy;
    ScreenSize(&cx, &cy);
    ToRECT({0, 0, cx, cy}, lpRect);
    return;
  }
  Window *w = W(hwnd);
  if (!w) {
    ToRECT({}, lpRect);
    return;
  }
  if (DrawsOwnIcon(w))
    ToRECT(IconRect(w), lpRect);
  else
    ToRECT(WindowOnScreen(w), lpRect);
}

void GetClientRect(HWND hwnd, LPRECT lpRect) {
  if (!lpRect)
    return;
  if (hwnd == kDesktop) {
    GetWindowRect(hwnd, lpRect);
    return;
  }
  Window *w = W(hwnd);
  if (!w) {
    ToRECT({}, lpRect);
    return;
  }
  IRect c = ClientInWindow(w);
  ToRECT({0, 0, c.right - c.left, c.bottom - c.top}, lpRect);
}

// An unknown window leaves the point as it was; ClientToScreen does the same.
void ScreenToClient(HWND hwnd, LPPOINT lpPoint) {
  Window *w = W(hwnd);
  if (!w || !lpPoint)
    return;
  IRect c    = ClientOnScreen(w);
  lpPoint->x = int16_t(lpPoint->x - c.left);
  lpPoint->y = int16_t(lpPoint->y - c.top);
}

void ClientToScreen(HWND hwnd, LPPOINT lpPoint) {
  Window *w = W(hwnd);
  if (!w || !lpPoint)
    return;
  IRect c    = ClientOnScreen(w);
  lpPoint->x = int16_t(lpPoint->x + c.left);
  lpPoint->y = int16_t(lpPoint->y + c.top);
}

// The caller must set length before the call, or it fails.
BOOL GetWindowPlacement(HWND hwnd, LPWINDOWPLACEMENT lpwndpl) {
  Window *w = W(hwnd);
  if (!w || !lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT))
    return FALSE;
  lpwndpl->flags   = 0;
  // iconic is tested first, so a window with both flags set reports as minimized.
  lpwndpl->showCmd = w->iconic   ? SW_SHOWMINIMIZED
                     : w->zoomed ? SW_SHOWMAXIMIZED
                                 : SW_SHOWNORMAL;
  if (DrawsOwnIcon(w)) {
    IRect ic                 = IconRect(w);
    lpwndpl->ptMinPosition.x = int16_t(ic.left);
    lpwndpl->ptMinPosition.y = int16_t(ic.top);
  } else
    lpwndpl->ptMinPosition = POINT{-1, -1};
  int f                  = FrameWidth(w);
  // A maximized window's frame lies just outside the screen's left and top edges: a frame of 5
  // gives (-5, -5).
  lpwndpl->ptMaxPosition = POINT{int16_t(-f), int16_t(-f)};
  IRect normal           = (w->iconic || w->zoomed) ? w->normalRect : w->rect;
  ToRECT(normal, &lpwndpl->rcNormalPosition);
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *lpwndpl) {
  Window *w = W(hwnd);
  if (!w || !lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT))
    return FALSE;
  const RECT &r = lpwndpl->rcNormalPosition;
  // An inverted rectangle becomes an empty one: left 50 and right 20 give right 50.
  IRect normal{r.left, r.top, std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
  // While minimized or maximized, only the stored normal position changes; otherwise the window
  // moves at once.
  if (w->iconic || w->zoomed)
    w->normalRect = normal;
  else
    SetRectInternal(w, normal, true);
  // The move may have led to the window's destruction, so the handle is looked up again before
  // showing it.
  if (!W(hwnd))
    return FALSE;
  ShowWindow(hwnd, lpwndpl->showCmd);
  return TRUE;
}

namespace win16::user {
HWND GetTopLevel(HWND hwnd) {
  Window *w = TopOf(W(hwnd));
  return w ? w->hwnd : 0;
}
// Unlike GetWindowRect, this keeps the full IRect range and has no special case for the desktop
// handle.
IRect WindowRectOnScreen(HWND hwnd) {
  Window *w = W(hwnd);
  if (w && IsTop(w) && DrawsOwnIcon(w))
    return IconRect(w); // what GetWindowRect says of an icon
  return w ? WindowOnScreen(w) : IRect{};
}
IRect ClientRectOnScreen(HWND hwnd) {
  Window *w = W(hwnd);
  return w ? ClientOnScreen(w) : IRect{};
}
} // namespace win16::user
