// paint.cpp - update regions, WM_PAINT and WM_ERASEBKGND, window DCs,
// and handing the changed pixels to the display.
//
// A window draws on its top-level window's surface; its DC is offset to
// its client area (or its whole window) and clipped to it, to its
// ancestors' client areas and, in BeginPaint, to the update region.
// Children are drawn over their parent: invalidating a parent also
// invalidates the parts of its children under the rectangle, unless the
// parent has WS_CLIPCHILDREN.
#include "hooks.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <algorithm>
#include <new>

namespace win16::user {

static IRect ClientSize(const Window *w) {
  IRect c = ClientInWindow(w);
  return {0, 0, c.right - c.left, c.bottom - c.top};
}

// Invalidates the children of w that lie under r (w's client coords).
static void InvalidateChildrenUnder(Window *w, const IRect &r, bool erase) {
  for (HWND ch : w->children) {
    Window *k = W(ch);
    if (!k || !(k->style & WS_VISIBLE))
      continue;
    IRect part = k->rect.Intersect(r);
    if (part.Empty())
      continue;
    IRect kc       = ClientInWindow(k);
    IRect inWindow = part.Offset(-k->rect.left, -k->rect.top);
    if (!(inWindow.left >= kc.left && inWindow.top >= kc.top &&
          inWindow.right <= kc.right && inWindow.bottom <= kc.bottom))
      k->ncDirty = true;
    IRect inClient = inWindow.Offset(-kc.left, -kc.top);
    Invalidate(k, &inClient, erase, true);
  }
}

void Invalidate(Window *w, const IRect *clientRect, bool erase, bool children) {
  IRect full = ClientSize(w);
  IRect r    = clientRect ? clientRect->Intersect(full) : full;
  if (r.Empty())
    return;
  w->update.Union(r);
  if (erase)
    w->erase = true;
  if (children && !(w->style & WS_CLIPCHILDREN))
    InvalidateChildrenUnder(w, r, erase);
}

void InvalidateWhole(Window *w, bool erase) {
  w->ncDirty = true;
  Invalidate(w, nullptr, erase, false);
  for (HWND ch : w->children)
    if (Window *k = W(ch); k && (k->style & WS_VISIBLE))
      InvalidateWhole(k, erase);
}

void ParentAreaChanged(Window *w, const IRect &oldRect) {
  Window *p = W(w->parent);
  if (!p)
    return;
  IRect pc = ClientInWindow(p);
  (void)pc;
  p->update.Union(oldRect.Intersect(ClientSize(p)));
  p->erase = true;
  // Siblings under the old place show through again.
  InvalidateChildrenUnder(p, oldRect, true);
}

void MarkDirty(Window *top, const IRect &r) {
  IRect b{0, 0, top->surface.width, top->surface.height};
  IRect c = r.Intersect(b);
  if (c.Empty())
    return;
  if (top->dirty.Empty())
    top->dirty = c;
  else {
    top->dirty.left   = std::min(top->dirty.left, c.left);
    top->dirty.top    = std::min(top->dirty.top, c.top);
    top->dirty.right  = std::max(top->dirty.right, c.right);
    top->dirty.bottom = std::max(top->dirty.bottom, c.bottom);
  }
}

HDC MakeDC(Window *w, bool client, const Region *limit) {
  Window *top = TopOf(w);
  if (!top)
    return 0;
  EnsureSurface(top);
  DCTarget t;
  t.surface  = &top->surface;
  t.hwnd     = w->hwnd;
  IRect area = client ? ClientInSurface(w) : WindowInSurface(w);
  t.originX  = area.left;
  t.originY  = area.top;
  t.screenX  = top->rect.left + area.left;
  t.screenY  = top->rect.top + area.top;
  Region clip(area.Intersect({0, 0, top->surface.width, top->surface.height}));
  bool visible = true;
  for (Window *a = w; a && !IsTop(a); a = W(a->parent)) {
    if (!(a->style & WS_VISIBLE))
      visible = false;
    Window *p = W(a->parent);
    if (p)
      clip.Intersect(ClientInSurface(p));
    if (p && (a->style & WS_CLIPSIBLINGS))
      for (HWND sib : p->children) {
        if (sib == a->hwnd)
          break; // siblings before it are above it
        Window *k = W(sib);
        if (k && (k->style & WS_VISIBLE))
          clip.Subtract(WindowInSurface(k));
      }
  }
  if (!visible)
    clip.Clear();
  if (client && (w->style & WS_CLIPCHILDREN))
    for (HWND ch : w->children)
      if (Window *k = W(ch); k && (k->style & WS_VISIBLE))
        clip.Subtract(WindowInSurface(k));
  if (limit) {
    Region l = *limit;
    l.Offset(area.left, area.top);
    clip.Intersect(l);
  }
  t.clip  = clip;
  HDC hdc = CreateTargetDC(t);
  if (hdc)
    S().dcs[hdc] = w->hwnd;
  return hdc;
}

void ReleaseWindowDC(HDC hdc) {
  State &s = S();
  auto it  = s.dcs.find(hdc);
  if (it == s.dcs.end())
    return;
  Window *w = W(it->second);
  if (Window *top = TopOf(w))
    if (DCTarget *t = GetDCTarget(hdc))
      MarkDirty(top, t->clip.Bounds());
  DestroyTargetDC(hdc);
  s.dcs.erase(it);
}

// A display that stacks the windows itself hears of each new order: our
// icons above every window, then the windows as they lie.
static void RestackNative() {
  State &s = S();
  if (!s.started || !s.backend->setStacking)
    return;
  std::vector<void *> order;
  for (int icons = 1; icons >= 0; --icons)
    for (HWND h : s.topLevels)
      if (Window *t = W(h);
          t && t->native && (t->iconic && t->ownIcon) == icons)
        order.push_back(t->native);
  if (order == s.stacked)
    return;
  s.stacked = std::move(order);
  s.backend->setStacking(s.stacked.data(), int(s.stacked.size()));
}

void PresentAll() {
  State &s = S();
  RefreshOwnIcons();
  for (HWND h : s.topLevels) {
    Window *t = W(h);
    if (!t || t->dirty.Empty())
      continue;
    if (t->native && s.backend->present && (t->style & WS_VISIBLE) &&
        !t->iconic)
      s.backend->present(t->native, t->surface, t->dirty);
    t->dirty = {};
  }
  RestackNative();
}

void RedrawFrame(HWND hwnd) {
  if (Window *w = W(hwnd))
    w->ncDirty = true;
}

void PresentNow() {
  PresentAll();
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

static IRect FromRECT(const RECT &r) {
  return {r.left, r.top, r.right, r.bottom};
}

void InvalidateRect(HWND hwnd, LPCRECT lpRect, BOOL bErase) {
  if (!hwnd) {
    for (HWND h : S().topLevels)
      if (Window *t = W(h))
        InvalidateWhole(t, bErase);
    return;
  }
  Window *w = W(hwnd);
  if (!w)
    return;
  if (lpRect) {
    IRect r = FromRECT(*lpRect);
    Invalidate(w, &r, bErase, true);
  } else
    Invalidate(w, nullptr, bErase, true);
}

void ValidateRect(HWND hwnd, LPCRECT lpRect) {
  Window *w = W(hwnd);
  if (!w)
    return;
  if (lpRect)
    w->update.Subtract(FromRECT(*lpRect));
  else
    w->update.Clear();
  if (w->update.Empty())
    w->erase = false;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT lpRect, BOOL bErase) {
  Window *w = W(hwnd);
  if (!w)
    return FALSE;
  IRect b = w->update.Bounds();
  if (lpRect) {
    lpRect->left   = int16_t(b.left);
    lpRect->top    = int16_t(b.top);
    lpRect->right  = int16_t(b.right);
    lpRect->bottom = int16_t(b.bottom);
  }
  if (w->update.Empty())
    return FALSE;
  if (bErase && w->erase) {
    Region upd = w->update;
    HDC hdc    = MakeDC(w, true, &upd);
    w->erase   = false;
    if (hdc) {
      Send(hwnd, WM_ERASEBKGND, hdc, 0);
      ReleaseWindowDC(hdc);
    }
  }
  return TRUE;
}

void UpdateWindow(HWND hwnd) {
  Window *w = W(hwnd);
  if (!w || !ReallyVisible(w))
    return;
  // A child brought up to date before its invalid parent would be painted
  // over by the parent's own painting right after (a button redrawing on
  // WM_SETFOCUS while its restored dialog is still to be painted): paint
  // from the outermost invalid ancestor down instead.
  static bool fromAncestor = false;
  if (!fromAncestor && !IsTop(w)) {
    HWND outer = 0;
    for (Window *a = W(w->parent); a; a = IsTop(a) ? nullptr : W(a->parent))
      if (!a->update.Empty() || a->ncDirty)
        outer = a->hwnd;
    if (outer) {
      fromAncestor = true;
      UpdateWindow(outer);
      fromAncestor = false;
      if (!(w = W(hwnd)) || !ReallyVisible(w))
        return;
    }
  }
  if (!w->update.Empty())
    Send(hwnd, WM_PAINT, 0, 0);
  else if (w->ncDirty) {
    w->ncDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
  }
  if (!(w = W(hwnd)))
    return;
  std::vector<HWND> kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    UpdateWindow(*it);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpPaint) {
  Window *w = W(hwnd);
  if (!w || !lpPaint)
    return 0;
  if (w->ncDirty) {
    w->ncDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = W(hwnd)))
      return 0;
  }
  Region upd = w->update;
  bool erase = w->erase;
  w->update.Clear();
  w->erase         = false;
  HDC hdc          = MakeDC(w, true, &upd);
  *lpPaint         = PAINTSTRUCT{};
  lpPaint->hdc     = hdc;
  IRect b          = upd.Bounds();
  lpPaint->rcPaint = RECT{int16_t(b.left), int16_t(b.top), int16_t(b.right),
                          int16_t(b.bottom)};
  if (erase && hdc) {
    LRESULT done    = Send(hwnd, WM_ERASEBKGND, hdc, 0);
    lpPaint->fErase = done ? FALSE : TRUE;
  }
  return hdc;
}

void EndPaint(HWND, const PAINTSTRUCT *lpPaint) {
  if (!lpPaint)
    return;
  ReleaseWindowDC(lpPaint->hdc);
  PresentAll();
}

// GetDC(NULL): a DC on the whole screen, for measuring and for drawing
// that no window keeps: the screen shows the windows over the desktop.
static HDC ScreenDC() {
  State &s = S();
  EnsureStarted();
  int cx, cy;
  ScreenSize(&cx, &cy);
  static Surface desk;
  size_t n = size_t(std::max(cx, 1)) * size_t(std::max(cy, 1));
  if (s.desktop.size() != n)
    s.desktop.assign(n, SysPixel(COLOR_BACKGROUND));
  desk = Surface{s.desktop.data(), cx, cy, cx};
  DCTarget t;
  t.surface = &desk;
  t.clip    = Region(IRect{0, 0, cx, cy});
  HDC hdc   = CreateTargetDC(t);
  if (hdc)
    s.dcs[hdc] = 0;
  return hdc;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd)
    return ScreenDC();
  Window *w = W(hwnd);
  return w ? MakeDC(w, true, nullptr) : 0;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd)
    return ScreenDC();
  Window *w = W(hwnd);
  return w ? MakeDC(w, false, nullptr) : 0;
}

int ReleaseDC(HWND, HDC hdc) {
  State &s = S();
  auto it  = s.dcs.find(hdc);
  if (it == s.dcs.end())
    return 0;
  if (it->second == 0) {
    DestroyTargetDC(hdc);
    s.dcs.erase(it);
    return 1;
  }
  ReleaseWindowDC(hdc);
  return 1;
}
