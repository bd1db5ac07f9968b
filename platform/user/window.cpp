// window.cpp - windows: creation and destruction, the window tree,
// showing and hiding, the stacking order and the window's words and text.
//
// Handles are 16-bit and not reused while the window lives; after a
// window is gone every call on its handle fails quietly.
#include "hooks.h"
#include "menu/menu.h"
#include "user/user.h"
#include "user/wnd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace win16::user {

// Built at the first call, so code that runs during static initialisation can use it whatever the
// order of the source files. USER's calls all share this one state.
State &S() {
  static State state;
  return state;
}

// Turns a handle into its record, or null once the window is gone. The pointer lasts only as long
// as the table entry, and a window procedure may destroy its window, so callers look the handle up
// again after a Send.
Window *W(HWND hwnd) {
  if (!hwnd)
    return nullptr;
  auto &m = S().windows;
  auto it = m.find(hwnd);
  return it == m.end() ? nullptr : it->second.get();
}

// Decides which list holds the window (topLevels or its parent's children) and whether owner or
// parent applies to it.
bool IsTop(const Window *w) {
  return !(w->style & WS_CHILD);
}

// Climbs the parents to the window that owns the pixels; null when a parent on the way is gone.
Window *TopOf(Window *w) {
  while (w && !IsTop(w))
    w = W(w->parent);
  return w;
}

// Gives a top-level window pixels of its current size. New pixels start in the window colour and
// the old picture is lost, so callers that resize must have the window painted again. The
// allocation may throw std::bad_alloc.
void EnsureSurface(Window *top) {
  int cx = std::max(0, top->rect.right - top->rect.left);
  int cy = std::max(0, top->rect.bottom - top->rect.top);
  if (top->surface.width == cx && top->surface.height == cy &&
      top->surface.pixels)
    return;
  // At least one pixel is allocated so that the pointer is not null for an empty window. A window
  // 0 wide and 50 high gets 50 pixels and a pitch of 1, but its surface width stays 0.
  top->pixels.assign(size_t(std::max(cx, 1)) * size_t(std::max(cy, 1)),
                     SysPixel(COLOR_WINDOW));
  top->surface.pixels = top->pixels.data();
  top->surface.width  = cx;
  top->surface.height = cy;
  top->surface.pitch  = std::max(cx, 1);
  // DCs of this window draw on the new pixels from now on.
  for (auto &d : S().dcs) {
    Window *dw = W(d.second);
    // Children draw on their top-level window's surface, so their DCs must be moved over as well.
    if (dw && TopOf(dw) == top)
      if (DCTarget *t = GetDCTarget(d.first))
        t->surface = &top->surface;
  }
  top->dirty = {0, 0, cx, cy};
}

// The window to activate when `hwnd` goes away or is hidden: its owner,
// else the topmost other visible top-level window.
void ActivateNextAfter(HWND hwnd) {
  State &s  = S();
  Window *w = W(hwnd);
  HWND next = 0;
  // The owner is chosen even if other windows are stacked above it, but not while it is hidden or
  // being destroyed.
  if (w && w->owner) {
    Window *o = W(w->owner);
    if (o && (o->style & WS_VISIBLE) && !o->destroying)
      next = o->hwnd;
  }
  if (!next)
    for (HWND h : s.topLevels) {
      Window *t = W(h);
      if (h == hwnd || !t || t->destroying || !(t->style & WS_VISIBLE))
        continue;
      // A window owned by the one that goes away cannot take over from it.
      if (t->owner == hwnd)
        continue;
      next = h;
      break;
    }
  // If some other window is active, it stays so.
  if (s.active == hwnd || s.active == 0) {
    if (next)
      SetActiveWindow(next);
    else if (s.active == hwnd) {
      // Nothing left to activate: the window just loses the activation.
      s.active = 0;
      // A window already being destroyed is spared the deactivation messages.
      if (w && !w->destroying) {
        Send(hwnd, WM_NCACTIVATE, FALSE, 0);
        Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      }
    }
  }
}

// Sends WM_SIZE before WM_MOVE. The client rectangle is measured once, before either, and the
// window is looked up again in between because the WM_SIZE handler may destroy it.
static void SendSizeMove(Window *w, bool size, bool move) {
  HWND h  = w->hwnd;
  IRect c = ClientInWindow(w);
  if (size) {
    // Iconic is tested first because a minimized window can still be marked as zoomed.
    WPARAM kind = w->iconic   ? SIZE_MINIMIZED
                  : w->zoomed ? SIZE_MAXIMIZED
                              : SIZE_RESTORED;
    Send(h, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  }
  w = W(h);
  if (move && w) {
    // WM_MOVE carries the client area's corner, not the window's: a window at 100, 50 with its
    // client at 4, 24 reports 104, 74. The casts keep negative positions within their 16 bits.
    int x = w->rect.left + c.left, y = w->rect.top + c.top;
    Send(h, WM_MOVE, 0, MAKELPARAM(int16_t(x), int16_t(y)));
  }
}

// Moves and sizes a window; its new place is repainted unless told not to.
void SetRectInternal(Window *w, const IRect &r, bool redraw) {
  IRect old = w->rect;
  if (old == r)
    return;
  bool sized = (old.right - old.left) != (r.right - r.left) ||
               (old.bottom - old.top) != (r.bottom - r.top);
  bool moved = old.left != r.left || old.top != r.top;
  // Stored before the steps below, which all work from the new rectangle.
  w->rect    = r;
  HWND h     = w->hwnd;
  if (IsTop(w)) {
    // A pure move keeps the pixels; a new size needs a new surface and a full repaint.
    if (sized) {
      EnsureSurface(w);
      InvalidateWhole(w, true);
    }
    if (w->native && S().backend->setWindowRect && !w->iconic)
      S().backend->setWindowRect(w->native, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top);
  } else if (w->style & WS_VISIBLE) {
    if (redraw) {
      // The place the child left must be drawn by what lies beneath it, hence the old rectangle.
      ParentAreaChanged(w, old);
      InvalidateWhole(w, true);
    }
  }
  // Comes last because the window procedure may destroy the window; w is not used after it.
  SendSizeMove(w, sized, moved);
  (void)h;
}

// Sends WM_SHOWWINDOW while the style still has the old state, then changes the bit and the
// display. Nothing happens when the state is already right.
static void SetVisible(Window *w, bool show) {
  bool was = w->style & WS_VISIBLE;
  if (was == show)
    return;
  HWND h = w->hwnd;
  Send(h, WM_SHOWWINDOW, show, 0);
  if (!(w = W(h)))
    return;
  if (show)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  if (IsTop(w)) {
    // What the window holds shows at once, before it is painted again.
    if (show && !w->iconic)
      MarkDirty(w, {0, 0, w->surface.width, w->surface.height});
    if (w->native && S().backend->showWindow) {
      // Where the display cannot minimize the window itself, the window draws its own icon and is
      // shown as that.
      if (show && w->iconic) {
        if (!S().backend->minimizeWindow ||
            !S().backend->minimizeWindow(w->native)) {
          ShowOwnIcon(w);
          S().backend->showWindow(w->native, true);
        }
      } else
        S().backend->showWindow(w->native, show);
    }
    if (show)
      InvalidateWhole(w, true);
  } else {
    if (show)
      InvalidateWhole(w, true);
    else
      ParentAreaChanged(w, w->rect);
  }
  // A hidden window may not keep the focus, the mouse capture or the activation. A child passes
  // the focus to its parent; a top-level window leaves it with no window.
  if (!show) {
    State &s = S();
    if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
      if (IsTop(w))
        SetFocus(0);
      else
        SetFocus(w->parent);
    }
    if (s.capture && (s.capture == h || IsChild(h, s.capture)))
      ReleaseCapture();
    if (IsTop(w) && s.active == h)
      ActivateNextAfter(h);
  }
}

// Takes the handle out of its stacking list only. The record stays in the table, and must still
// exist here because its style and parent tell which list to search.
static void Unlink(Window *w) {
  State &s = S();
  if (IsTop(w)) {
    auto &v = s.topLevels;
    v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  } else if (Window *p = W(w->parent)) {
    auto &v = p->children;
    v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  }
}

// The front of topLevels is the topmost window. The handle is removed first, so the call suits new
// and listed windows alike and no handle appears twice.
static void LinkTop(Window *w, bool onTop) {
  auto &v = S().topLevels;
  v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  if (!onTop) {
    v.push_back(w->hwnd);
    return;
  }
  // Topmost windows stay above the others; owned windows above owners.
  size_t i = 0;
  // With topmost windows T1 and T2 above A, an ordinary window goes in at index 2, between T2 and
  // A. A topmost one goes to index 0.
  if (!(w->exStyle & WS_EX_TOPMOST))
    while (i < v.size()) {
      Window *t = W(v[i]);
      if (!t || !(t->exStyle & WS_EX_TOPMOST))
        break;
      ++i;
    }
  v.insert(v.begin() + long(i), w->hwnd);
}

// Brings a top-level window to the top, its owned windows above it.
void RaiseTop(Window *w) {
  LinkTop(w, true);
  // Collected first, since LinkTop changes the list being walked.
  std::vector<HWND> owned;
  for (HWND h : S().topLevels)
    if (Window *t = W(h); t && t->owner == w->hwnd)
      owned.push_back(h);
  // The window linked last ends up highest, so going backwards keeps the order: for A above B, B
  // is linked first and then A.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    LinkTop(W(*it), true);
}

// Counts upwards rather than taking the lowest free handle, so a handle just freed is not given
// out again soon. After 0xFFFF the counter wraps to 0 and is set to 0x0100; 0 is returned when no
// handle is free.
static HWND AllocHandle() {
  State &s = S();
  for (int tries = 0; tries < 0x10000; ++tries) {
    HWND h       = s.nextHandle;
    s.nextHandle = HWND(s.nextHandle + 1);
    if (s.nextHandle < 0x0100)
      s.nextHandle = 0x0100;
    if (h >= 0x0100 && !s.windows.count(h))
      return h;
  }
  return 0;
}

// TestGetCounts (in KERNEL, which links without USER) asks for this.
static const bool g_countHookSet = [] {
  hooks::countWindows = [] { return int(S().windows.size()); };
  return true;
}();

// Sends WM_DESTROY to a parent before its children, but lists them the other way round. For P with
// children A and B the messages go P, A, B and the order becomes A, B, P. No record is freed here.
static void DestroyTree(HWND h, std::vector<HWND> &order) {
  Window *w = W(h);
  if (!w)
    return;
  w->destroying = true;
  Send(h, WM_DESTROY, 0, 0);
  if (!(w = W(h)))
    return;
  // A copy, because a window procedure may create or destroy children during the walk.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids)
    DestroyTree(c, order);
  order.push_back(h);
}

// The record of a new window of a class, in the window table; null when
// memory ran out.
static Window *NewWindowRecord(HWND h, WndClass *cls, HINSTANCE hInstance) {
  Window *w = nullptr;
  try {
    // Held by the local pointer until it enters the table, so a failed allocation leaves no
    // half-made record behind.
    auto owned = std::make_unique<Window>();
    w          = owned.get();
    w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
    S().windows[h] = std::move(owned);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  w->hwnd      = h;
  w->cls       = cls;
  // Copied from the class, so SetWindowProc changes this window alone.
  w->proc      = cls->wc.lpfnWndProc;
  w->hInstance = hInstance;
  return w;
}

// A child's place: CW_USEDEFAULT is the parent's corner and no size; it
// comes last among its siblings.
static void PlaceChild(Window *w, Window *parent, HMENU hMenu, int &x, int &y,
                       int &cx, int &cy) {
  w->parent = parent->hwnd;
  // For a child, the menu argument carries its id.
  w->id     = WORD(hMenu);
  if (x == CW_USEDEFAULT)
    x = y = 0;
  if (cx == CW_USEDEFAULT)
    cx = cy = 0;
  parent->children.push_back(w->hwnd);
}

// A top-level window's owner and place: CW_USEDEFAULT cascades the
// position and takes three quarters of the screen; it goes on top.
static void PlaceTop(Window *w, HWND hWndParent, int &x, int &y, int &cx,
                     int &cy) {
  Window *o = W(hWndParent);
  // An owner is a top-level window: when a child is given, the window at its top is taken instead.
  if (o)
    o = TopOf(o);
  w->owner = o ? o->hwnd : 0;
  // WS_CAPTION is made of two style bits, so both must be compared; one of them alone is just a
  // border or a dialog frame.
  if ((w->style & WS_CAPTION) == WS_CAPTION && !o && cx != CW_USEDEFAULT)
    FitScaleToMainWindow(cx, cy);
  int screenW, screenH;
  ScreenSize(&screenW, &screenH);
  if (x == CW_USEDEFAULT) {
    // Counted before this window is listed: the first lands at 24, the third at 72, and with eight
    // windows present it starts at 24 again. The given y is ignored.
    int n = int(S().topLevels.size() % 8);
    x = y = 24 + n * 24;
  }
  if (cx == CW_USEDEFAULT) {
    // Both sizes are replaced, whatever height was given: a 640 by 480 screen gives 480 by 360.
    cx = screenW * 3 / 4;
    cy = screenH * 3 / 4;
  }
  LinkTop(w, true);
}

// The class icon on the display's window.
static void SetNativeIcon(Window *w) {
  State &s = S();
  if (!w->native || !w->cls->wc.hIcon || !s.backend->setIcon)
    return;
  auto *ico = FindGdiObjectAs<IconObject>(w->cls->wc.hIcon, OBJ_ICON);
  if (!ico || ico->pixels.size() != size_t(ico->width) * ico->height)
    return;
  display::IconImage img;
  img.pixels      = ico->pixels.data();
  // The mask is passed on only if it has an entry for each pixel. The image borrows the icon's own
  // arrays for the call below.
  img.transparent = ico->transparent.size() == ico->pixels.size()
                        ? ico->transparent.data()
                        : nullptr;
  img.width       = ico->width;
  img.height      = ico->height;
  s.backend->setIcon(w->native, img);
}

// A top-level window's pixels and its window on the display; false (the
// record gone) when memory ran out.
static bool MakeTopLevel(Window *w, LPCSTR title) {
  State &s = S();
  try {
    EnsureSurface(w);
  } catch (const std::bad_alloc &) {
    // Unlink reads the record, so it must come before the erase. No message has been sent yet, so
    // none is owed.
    Unlink(w);
    s.windows.erase(w->hwnd);
    return false;
  }
  if (s.backend->createWindow) {
    // The taskbar and the window switcher list main windows only.
    Window *ow   = W(w->owner);
    bool taskbar = !ow && (w->style & WS_CAPTION) == WS_CAPTION;
    w->native    = s.backend->createWindow(
           display::WindowId(w->hwnd), title ? title : "", w->rect.left,
           w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
           taskbar, ow ? ow->native : nullptr);
  }
  SetNativeIcon(w);
  return true;
}

// WM_NCCREATE, then WM_CREATE and the first size and move; false when the
// window refused or went meanwhile. A refused WM_NCCREATE is followed by
// WM_NCDESTROY alone.
static bool SendCreation(HWND h, CREATESTRUCT &cs) {
  State &s = S();
  if (!Send(h, WM_NCCREATE, 0, LPARAM(&cs))) {
    if (W(h)) {
      // Marked so that a DestroyWindow call from the WM_NCDESTROY handler returns at once.
      W(h)->destroying = true;
      Send(h, WM_NCDESTROY, 0, 0);
      if (Window *w = W(h)) {
        Unlink(w);
        if (w->native)
          s.backend->destroyWindow(w->native);
        s.windows.erase(h);
      }
    }
    return false;
  }
  if (!W(h))
    return false;
  // From here on the window counts as created, so a refusal goes through the full DestroyWindow,
  // with WM_DESTROY.
  if (Send(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(h);
    return false;
  }
  Window *w = W(h);
  if (!w)
    return false;
  // The rectangle was set directly, without SetRectInternal, so the first WM_SIZE and WM_MOVE are
  // sent here.
  SendSizeMove(w, true, true);
  return W(h) != nullptr;
}

// The WS_MINIMIZE, WS_MAXIMIZE and WS_VISIBLE the window was created with.
static void ShowCreated(HWND h, DWORD show) {
  if (show & WS_MINIMIZE)
    ShowWindow(h, (show & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
  else if (show & WS_MAXIMIZE)
    ShowWindow(h, (show & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_HIDE);
  // Looked up again because the calls above send messages. The test below then shows whatever is
  // still hidden.
  Window *w = W(h);
  if (w && (show & WS_VISIBLE) && !(w->style & WS_VISIBLE))
    ShowWindow(h, SW_SHOW);
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x,
                  int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                  HINSTANCE hInstance, void *lpParam) {
  return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth,
                        nHeight, hWndParent, hMenu, hInstance, lpParam);
}

// Works in stages: class, display, handle, record, place, pixels, messages, and showing last. A
// failure at any stage returns 0.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                    DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                    HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    void *lpParam) {
  State &s      = S();
  WndClass *cls = FindClass(lpClassName, hInstance);
  if (!cls)
    return 0;
  bool child     = dwStyle & WS_CHILD;
  Window *parent = child ? W(hWndParent) : nullptr;
  if (child && !parent)
    return 0;
  if (!child) {
    // A top-level window is what starts the display; a child must already have a parent.
    EnsureStarted();
    if (!s.started)
      return 0;
  }
  HWND h = AllocHandle();
  if (!h)
    return 0;
  Window *w = NewWindowRecord(h, cls, hInstance);
  if (!w)
    return 0;
  // The show bits are held back so that the window is hidden while WM_CREATE runs. CREATESTRUCT
  // still reports them, and ShowCreated applies them at the end.
  DWORD show = dwStyle & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  dwStyle &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (!(dwStyle & (WS_CHILD | WS_POPUP)))
    dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS; // overlapped windows
  w->style   = dwStyle;
  w->exStyle = dwExStyle;
  if (child)
    PlaceChild(w, parent, hMenu, x, y, nWidth, nHeight);
  else
    PlaceTop(w, hWndParent, x, y, nWidth, nHeight);
  nWidth        = std::max(0, nWidth);
  nHeight       = std::max(0, nHeight);
  w->rect       = {x, y, x + nWidth, y + nHeight};
  // The place a minimized or maximized window goes back to.
  w->normalRect = w->rect;
  if (!child && !MakeTopLevel(w, lpWindowName))
    return 0;

  // Filled after the defaults are worked out, so the window procedure sees real positions and
  // sizes, not CW_USEDEFAULT.
  CREATESTRUCT cs{};
  cs.lpCreateParams = lpParam;
  cs.hInstance      = hInstance;
  cs.hMenu          = hMenu;
  cs.hwndParent     = hWndParent;
  cs.cy             = int16_t(nHeight);
  cs.cx             = int16_t(nWidth);
  cs.y              = int16_t(y);
  cs.x              = int16_t(x);
  cs.style          = LONG(dwStyle | show);
  cs.lpszName       = lpWindowName;
  cs.lpszClass      = lpClassName;
  cs.dwExStyle      = dwExStyle;
  if (!SendCreation(h, cs))
    return 0;
  ShowCreated(h, show);
  // Showing sends messages too, and their handlers may have destroyed the window.
  return W(h) ? h : 0;
}

// Hides the window, moves focus, capture and activation away, sends WM_DESTROY down the tree, and
// then frees the records from the children up.
BOOL DestroyWindow(HWND hwnd) {
  State &s  = S();
  Window *w = W(hwnd);
  // A second call from a WM_DESTROY handler ends here with TRUE; an unknown handle gives FALSE.
  if (!w || w->destroying)
    return w != nullptr;
  // Owned windows go first, as on Windows.
  if (IsTop(w)) {
    // Copied because each DestroyWindow below takes handles out of topLevels.
    std::vector<HWND> owned;
    for (HWND h : s.topLevels)
      if (Window *t = W(h); t && t->owner == hwnd)
        owned.push_back(h);
    for (HWND h : owned)
      DestroyWindow(h);
    // The procedures of the owned windows may have destroyed this one already.
    if (!(w = W(hwnd)) || w->destroying)
      return TRUE;
  }
  bool top = IsTop(w);
  if (w->style & WS_VISIBLE) {
    // Hidden without WM_SHOWWINDOW; its place on the parent is redrawn.
    w->style &= ~WS_VISIBLE;
    if (!top)
      ParentAreaChanged(w, w->rect);
    if (top && w->native)
      s.backend->showWindow(w->native, false);
  }
  // Set while focus and activation move, so that a nested DestroyWindow returns and
  // ActivateNextAfter sends this window no deactivation messages.
  w->destroying = true;
  if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
    HWND p     = top ? 0 : w->parent;
    Window *pw = W(p);
    if (pw && !pw->destroying)
      SetFocus(p);
    else
      s.focus = 0;
  }
  if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture)))
    ReleaseCapture(); // and the display's grab for it
  if (top && s.active == hwnd)
    ActivateNextAfter(hwnd);
  std::vector<HWND> order;
  w->destroying = false; // DestroyTree marks it again
  DestroyTree(hwnd, order);
  // WM_NCDESTROY: children before their parent.
  for (HWND h : order) {
    if (!W(h))
      continue;
    Send(h, WM_NCDESTROY, 0, 0);
    // Whatever refers to the handle (messages, DCs, timers, the stacking list) goes before the
    // record itself, which is erased last because Unlink and the display's window still need it.
    Window *d = W(h);
    if (!d)
      continue;
    ForgetWindow(h);
    menu::ForgetSystemMenu(h); // its own copy goes with it
    RemoveWindowMessages(h);
    for (auto it = s.dcs.begin(); it != s.dcs.end();) {
      if (it->second == h) {
        DestroyTargetDC(it->first);
        // Erasing ends the old iterator, so the loop goes on from the one returned and steps
        // forward only in the other branch.
        it = s.dcs.erase(it);
      } else
        ++it;
    }
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [h](const Timer &t) { return t.hwnd == h; }),
                   s.timers.end());
    Unlink(d);
    if (d->native)
      s.backend->destroyWindow(d->native);
    s.windows.erase(h);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return W(hwnd) != nullptr;
}

// True only if the window and each parent up to the top-level window have WS_VISIBLE; being
// covered or off the screen does not count.
BOOL IsWindowVisible(HWND hwnd) {
  Window *w = W(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE))
      return FALSE;
    if (IsTop(w))
      return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

// Looks at the window's own bit; a disabled parent is not considered.
BOOL IsWindowEnabled(HWND hwnd) {
  Window *w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  Window *w = W(hwnd);
  return w && w->iconic;
}

// The zoomed mark may stay set while the window is minimized, so iconic is ruled out.
BOOL IsZoomed(HWND hwnd) {
  Window *w = W(hwnd);
  return w && w->zoomed && !w->iconic;
}

// Finds a parent at any depth. Ownership does not count, and a window is not its own child.
BOOL IsChild(HWND hwndParent, HWND hwnd) {
  Window *w = W(hwnd);
  while (w && !IsTop(w)) {
    if (w->parent == hwndParent)
      return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

// Returns the state before the call, TRUE for disabled. WM_ENABLE is sent only on a change, after
// the style bit is set.
BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
  Window *w = W(hwnd);
  if (!w)
    return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (bEnable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!bEnable && !wasDisabled) {
    w->style |= WS_DISABLED;
    State &s = S();
    // A disabled window gets no input, so it or a child inside it gives up focus and capture
    // before WM_ENABLE goes out.
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
      SetFocus(0);
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture)))
      ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// Returns whether the window was visible before, not whether the call worked. The minimized or
// maximized state changes first, then the visibility, then the activation.
BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  Window *w = W(hwnd);
  if (!w)
    return FALSE;
  BOOL was      = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool top      = IsTop(w);
  bool activate = false;
  switch (nCmdShow) {
  case SW_HIDE:
    SetVisible(w, false);
    return was;
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE:
    if (top) {
      Minimize(w, nCmdShow == SW_MINIMIZE);
      // Changing the state can send messages, so the record is fetched again before use.
      if (!(w = W(hwnd)))
        return was;
    }
    SetVisible(w, true);
    activate = nCmdShow == SW_SHOWMINIMIZED;
    break;
  case SW_SHOWMAXIMIZED:
    if (top)
      Maximize(w);
    if (!(w = W(hwnd)))
      return was;
    SetVisible(w, true);
    activate = true;
    break;
  case SW_SHOWNORMAL:
  case SW_RESTORE:
  case SW_SHOWNOACTIVATE:
    if (top && (w->iconic || w->zoomed))
      Restore(w);
    if (!(w = W(hwnd)))
      return was;
    SetVisible(w, true);
    activate = nCmdShow != SW_SHOWNOACTIVATE;
    break;
  case SW_SHOW:
    SetVisible(w, true);
    activate = true;
    break;
  case SW_SHOWNA:
    SetVisible(w, true);
    break;
  default:
    return was;
  }
  // Children and disabled windows are shown without being activated.
  if (top && activate && W(hwnd) && !(W(hwnd)->style & WS_DISABLED))
    SetActiveWindow(hwnd);
  return was;
}

HWND GetWindow(HWND hwnd, UINT uCmd) {
  // The desktop's children are the top-level windows, the topmost first.
  if (hwnd == GetDesktopWindow() && uCmd == GW_CHILD)
    return S().topLevels.empty() ? 0 : S().topLevels.front();
  Window *w = W(hwnd);
  if (!w)
    return 0;
  if (uCmd == GW_OWNER)
    return IsTop(w) ? w->owner : 0;
  if (uCmd == GW_CHILD)
    return w->children.empty() ? 0 : w->children.front();
  // Siblings are stacked with the topmost first. In A, B, C the next of B is C and the previous is
  // A; past either end the answer is 0.
  const std::vector<HWND> *list = &S().topLevels;
  if (!IsTop(w)) {
    Window *p = W(w->parent);
    if (!p)
      return 0;
    list = &p->children;
  }
  auto it = std::find(list->begin(), list->end(), hwnd);
  if (it == list->end())
    return 0;
  switch (uCmd) {
  case GW_HWNDFIRST:
    return list->front();
  case GW_HWNDLAST:
    return list->back();
  case GW_HWNDNEXT:
    return it + 1 == list->end() ? 0 : *(it + 1);
  case GW_HWNDPREV:
    return it == list->begin() ? 0 : *(it - 1);
  }
  return 0;
}

// A top-level window reports its owner here, which may be 0.
HWND GetParent(HWND hwnd) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  return IsTop(w) ? w->owner : w->parent;
}

LONG GetWindowLong(HWND hwnd, int nIndex) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  switch (nIndex) {
  case GWL_STYLE:
    return LONG(w->style);
  case GWL_EXSTYLE:
    return LONG(w->exStyle);
  case GWW_ID:
    return w->id;
  case GWW_HWNDPARENT:
    return IsTop(w) ? w->owner : w->parent;
  case GWW_HINSTANCE:
    return w->hInstance;
  }
  // Indexes from 0 up are byte offsets into the extra bytes. With 8 of them, 4 is the last that
  // fits a long. The negative test comes first because the cast would turn a negative index into a
  // huge one.
  if (nIndex < 0 || size_t(nIndex) + 4 > w->extra.size())
    return 0;
  uint32_t v;
  // Copied byte by byte because the offset need not be aligned for a long.
  memcpy(&v, &w->extra[size_t(nIndex)], 4);
  return LONG(v);
}

LONG SetWindowLong(HWND hwnd, int nIndex, LONG dwNewLong) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  // Read before the switch, so each case can return the earlier value.
  LONG old = GetWindowLong(hwnd, nIndex);
  switch (nIndex) {
  case GWL_STYLE: {
    // Visibility and the frame follow the new bits.
    w->style = DWORD(dwNewLong);
    RedrawFrame(hwnd);
    return old;
  }
  case GWL_EXSTYLE:
    w->exStyle = DWORD(dwNewLong);
    return old;
  case GWW_ID:
    w->id = WORD(dwNewLong);
    return old;
  case GWW_HINSTANCE:
    w->hInstance = HINSTANCE(dwNewLong);
    return old;
  case GWW_HWNDPARENT:
    if (IsTop(w))
      w->owner = HWND(dwNewLong);
    return old;
  }
  if (nIndex < 0 || size_t(nIndex) + 4 > w->extra.size())
    return 0;
  uint32_t v = uint32_t(dwNewLong);
  memcpy(&w->extra[size_t(nIndex)], &v, 4);
  return old;
}

WORD GetWindowWord(HWND hwnd, int nIndex) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  // Negative indexes name the window's own fields and give the low 16 bits of the long value.
  if (nIndex < 0)
    return WORD(GetWindowLong(hwnd, nIndex));
  if (size_t(nIndex) + 2 > w->extra.size())
    return 0;
  uint16_t v;
  memcpy(&v, &w->extra[size_t(nIndex)], 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  if (nIndex < 0)
    return WORD(SetWindowLong(hwnd, nIndex, wNewWord));
  if (size_t(nIndex) + 2 > w->extra.size())
    return 0;
  WORD old = GetWindowWord(hwnd, nIndex);
  memcpy(&w->extra[size_t(nIndex)], &wNewWord, 2);
  return old;
}

WNDPROCPTR GetWindowProc(HWND hwnd) {
  Window *w = W(hwnd);
  return w ? w->proc : nullptr;
}

// Returns the earlier procedure so that the new one can pass messages on to it. Null is refused,
// which keeps a callable procedure in place.
WNDPROCPTR SetWindowProc(HWND hwnd, WNDPROCPTR proc) {
  Window *w = W(hwnd);
  if (!w || !proc)
    return nullptr;
  WNDPROCPTR old = w->proc;
  w->proc        = proc;
  return old;
}

// The text travels as a message, so a window procedure can keep or change it in its own way. Null
// counts as empty text.
void SetWindowText(HWND hwnd, LPCSTR lpString) {
  Send(hwnd, WM_SETTEXT, 0, LPARAM(lpString ? lpString : ""));
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0)
    return 0;
  // Ended before the message is sent, so the caller has a valid string even if the window
  // procedure writes nothing.
  lpString[0] = 0;
  return int(Send(hwnd, WM_GETTEXT, WPARAM(std::min(nMaxCount, 0xFFFF)),
                  LPARAM(lpString)));
}

int GetWindowTextLength(HWND hwnd) {
  return int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Works in a fixed order: stacking, then place and size, then visibility, then activation. The
// SWP_NO flags each leave out one step.
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy,
                  UINT uFlags) {
  Window *w = W(hwnd);
  if (!w)
    return FALSE;
  // A minimized window is changed in its normal rectangle, so the new place shows when it is
  // restored.
  IRect cur = w->iconic ? w->normalRect : w->rect;
  IRect r   = cur;
  // Offset moves both corners, so the size is kept.
  if (!(uFlags & SWP_NOMOVE))
    r = r.Offset(x - r.left, y - r.top);
  if (!(uFlags & SWP_NOSIZE)) {
    r.right  = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  if (!(uFlags & SWP_NOZORDER)) {
    if (IsTop(w)) {
      if (hwndInsertAfter == HWND_BOTTOM)
        LinkTop(w, false);
      else if (hwndInsertAfter == HWND_TOP || !W(hwndInsertAfter))
        RaiseTop(w);
      else {
        auto &v = S().topLevels;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        auto it = std::find(v.begin(), v.end(), hwndInsertAfter);
        // Goes in just below the given window. If that one is not in the list, the window goes to
        // the bottom.
        v.insert(it == v.end() ? v.end() : it + 1, hwnd);
      }
    } else if (Window *p = W(w->parent)) {
      auto &v = p->children;
      v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
      if (hwndInsertAfter == HWND_BOTTOM)
        v.push_back(hwnd);
      else if (hwndInsertAfter == HWND_TOP)
        v.insert(v.begin(), hwnd);
      else {
        auto it = std::find(v.begin(), v.end(), hwndInsertAfter);
        v.insert(it == v.end() ? v.end() : it + 1, hwnd);
      }
      // A new order among siblings can uncover parts of the child, so it is painted again even if
      // it does not move.
      if (w->style & WS_VISIBLE)
        InvalidateWhole(w, true);
    }
  }
  if (w->iconic)
    w->normalRect = r;
  else {
    // An explicit size ends the maximized state. It is cleared before the resize so that WM_SIZE
    // reports SIZE_RESTORED.
    if (w->zoomed && !(uFlags & SWP_NOSIZE)) {
      w->zoomed = false;
      w->style &= ~WS_MAXIMIZE;
    }
    SetRectInternal(w, r, !(uFlags & SWP_NOREDRAW));
  }
  if (!(w = W(hwnd)))
    return FALSE;
  // With both flags given, hiding wins.
  if (uFlags & SWP_HIDEWINDOW)
    SetVisible(w, false);
  else if (uFlags & SWP_SHOWWINDOW)
    SetVisible(w, true);
  if (!(w = W(hwnd)))
    return FALSE;
  if (IsTop(w) && !(uFlags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) &&
      !(w->style & WS_DISABLED))
    SetActiveWindow(hwnd);
  return TRUE;
}

// Keeps the stacking order and the activation, so the 0 passed as the window to insert after has
// no effect.
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight,
                BOOL bRepaint) {
  return SetWindowPos(hwnd, 0, x, y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE |
                          (bRepaint ? 0 : SWP_NOREDRAW));
}

// A top-level window rises with the windows it owns and is activated if visible and enabled; a
// child only moves to the front of its siblings.
void BringWindowToTop(HWND hwnd) {
  Window *w = W(hwnd);
  if (!w)
    return;
  if (IsTop(w)) {
    RaiseTop(w);
    if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
      SetActiveWindow(hwnd);
  } else
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
