// iconic.cpp - minimizing, maximizing and restoring top-level windows,
// and the icons USER stands for minimized windows where no window
// manager keeps them: a row of slots along the bottom of the screen,
// each the class icon with the title below, drawn into a surface of its
// own that the display shows in the window's place.
#include "user/user.h"
#include "user/wnd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace win16::user {

bool DrawsOwnIcon(const Window *top) {
  if (!top || !top->iconic)
    return false;
  // Where no window manager can ever run, a minimized window is our icon
  // even while it is hidden.
  return top->ownIcon || (S().backend && S().backend->noWindowManager);
}

namespace {

const int kSlot      = 76; // icon spacing, as a Windows 3.1 desktop has it
const int kTitleLine = 13; // a line of the title's face
const int kTitleRows = 2;  // a longer title is cut at the second line

// Icon titles are in 8-point MS Sans Serif, not bold (the 13-pixel
// raster face), as 3.1 drew them. Made for each drawing and deleted
// after it, so that no font outlives the icon.
HFONT CreateIconTitleFont() {
  LOGFONT lf{};
  lf.lfHeight = int16_t(-((8 * 96 + 36) / 72));
  lf.lfWeight = FW_NORMAL;
  strcpy(lf.lfFaceName, "MS Sans Serif");
  return CreateFontIndirect(&lf);
}

// The title's rectangle below the icon ic, as wide as the icon spacing.
IRect TitleRect(const IRect &ic) {
  int left = ic.left - (kSlot - 32) / 2;
  return {left, ic.bottom + 2, left + kSlot,
          ic.bottom + 2 + kTitleRows * kTitleLine};
}

} // namespace

IRect IconArea(const Window *top) {
  IRect ic = IconRect(top);
  IRect tr = TitleRect(ic);
  return {tr.left, ic.top, tr.right, tr.bottom + 1};
}

IRect IconRect(const Window *top) {
  int cx, cy;
  ScreenSize(&cx, &cy);
  int x = top->iconSlot * kSlot + (kSlot - 32) / 2;
  // Room below for the title's two lines.
  int below = 2 + kTitleRows * kTitleLine + 1;
  return {x, cy - 32 - below, x + 32, cy - below};
}

// A minimized window's icon with its title below, drawn on `scr` whose
// upper-left corner is the screen point (ox, oy).
static void DrawIconAndTitle(Window *t, Surface &scr, int ox, int oy) {
  State &s = S();
  IRect ic = IconRect(t).Offset(-ox, -oy);
  DCTarget dt;
  dt.surface = &scr;
  dt.clip    = Region(IRect{0, 0, scr.width, scr.height});
  HDC hdc    = CreateTargetDC(dt);
  if (!hdc)
    return;
  HICON icon = t->cls->wc.hIcon;
  if (icon && FindGdiObjectAs<IconObject>(icon, OBJ_ICON))
    DrawIcon(hdc, ic.left, ic.top, icon);
  else {
    RECT rc{int16_t(ic.left), int16_t(ic.top), int16_t(ic.right),
            int16_t(ic.bottom)};
    HBRUSH b = CreateSolidBrush(SysColor(COLOR_WINDOW));
    FillRect(hdc, &rc, b);
    DeleteObject(b);
    FrameRect(hdc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
  }
  bool active     = t->hwnd == s.active;
  HFONT font      = CreateIconTitleFont();
  HGDIOBJ oldFont = SelectObject(hdc, font ? font : CaptionFont());
  IRect area      = TitleRect(ic);
  RECT tr{int16_t(area.left), int16_t(area.top), int16_t(area.right),
          int16_t(area.bottom)};
  // Wrapped to the icon spacing; the active icon's title stands on the
  // caption colour, one block as wide as its longest line.
  RECT fit = tr;
  DrawText(hdc, t->text.c_str(), -1, &fit,
           DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  int w = std::min<int>(fit.right - fit.left, area.right - area.left);
  int h = std::min<int>(fit.bottom - fit.top, area.bottom - area.top);
  RECT box{int16_t((area.left + area.right - w) / 2 - 1), tr.top,
           int16_t((area.left + area.right + w) / 2 + 1), int16_t(tr.top + h)};
  if (active) {
    HBRUSH b = CreateSolidBrush(SysColor(COLOR_ACTIVECAPTION));
    FillRect(hdc, &box, b);
    DeleteObject(b);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, active ? SysColor(COLOR_CAPTIONTEXT) : RGB(0, 0, 0));
  tr.bottom = box.bottom;
  DrawText(hdc, t->text.c_str(), -1, &tr,
           DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(hdc, oldFont);
  if (font)
    DeleteObject(font);
  DestroyTargetDC(hdc);
}

// Draws the icon and its title into the window's icon surface, on the
// desktop's colour, and hands that to the display in the window's place.
static void PresentOwnIcon(Window *t) {
  State &s = S();
  if (!t->native || !s.backend->present)
    return;
  IRect a = IconArea(t);
  int w = a.right - a.left, h = a.bottom - a.top;
  try {
    t->iconPixels.assign(size_t(w) * size_t(h), SysPixel(COLOR_BACKGROUND));
  } catch (const std::bad_alloc &) {
    return;
  }
  t->iconSurface = Surface{t->iconPixels.data(), w, h, w};
  DrawIconAndTitle(t, t->iconSurface, a.left, a.top);
  t->iconDrawn = {t->hwnd == s.active, t->text, t->cls->wc.hIcon};
  s.backend->present(t->native, t->iconSurface, {0, 0, w, h});
}

void RefreshOwnIcons() {
  State &s = S();
  for (HWND h : s.topLevels)
    if (Window *t = W(h); t && t->ownIcon && t->iconic) {
      IconLook now{h == s.active, t->text, t->cls->wc.hIcon};
      if (!(now == t->iconDrawn))
        PresentOwnIcon(t);
    }
}

static int FreeIconSlot() {
  std::vector<bool> used;
  for (HWND h : S().topLevels) {
    Window *t = W(h);
    if (t && t->iconic && t->iconSlot >= 0) {
      if (size_t(t->iconSlot) >= used.size())
        used.resize(t->iconSlot + 1);
      used[t->iconSlot] = true;
    }
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i])
      return int(i);
  return int(used.size());
}

// Another window that can take the activation from a window being
// minimized: shown, enabled, not an icon itself, not owned by it.
static HWND OtherToActivate(HWND hwnd) {
  for (HWND h : S().topLevels) {
    Window *t = W(h);
    if (h == hwnd || !t || t->destroying || !(t->style & WS_VISIBLE) ||
        t->iconic || (t->style & WS_DISABLED) || t->owner == hwnd)
      continue;
    return h;
  }
  return 0;
}

// No window manager to minimize to: the native window becomes the icon.
void ShowOwnIcon(Window *w) {
  w->ownIcon = true;
  IRect a    = IconArea(w);
  if (S().backend->setWindowRect)
    S().backend->setWindowRect(w->native, a.left, a.top, a.right - a.left,
                               a.bottom - a.top);
  PresentOwnIcon(w);
}

void Minimize(Window *w, bool activateNext) {
  if (w->iconic)
    return;
  HWND h = w->hwnd;
  if (!w->zoomed)
    w->normalRect = w->rect;
  w->iconSlot = FreeIconSlot();
  w->iconic   = true;
  w->style |= WS_MINIMIZE;
  w->style &= ~WS_MAXIMIZE;
  State &s           = S();
  w->focusBeforeIcon = 0;
  if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
    if (s.focus != h)
      w->focusBeforeIcon = s.focus;
    SetFocus(0);
  }
  if (!(w = W(h)))
    return;
  if (w->native && (w->style & WS_VISIBLE)) {
    if (!s.backend->minimizeWindow || !s.backend->minimizeWindow(w->native))
      ShowOwnIcon(w);
  }
  Send(h, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(32, 32));
  // With nothing else to go to, the icon stays active and takes the keys
  // itself (there is no focus), so Alt+Space still opens its menu.
  if (activateNext && s.active == h)
    if (HWND next = OtherToActivate(h))
      SetActiveWindow(next);
}

// An active window coming back from an icon takes the keyboard again
// (a dialog passes it on to the control that had it).
static void FocusRestored(HWND h) {
  State &s  = S();
  Window *w = W(h);
  if (s.active != h || !w || (s.focus != 0 && W(s.focus)))
    return;
  // The control that had the focus gets it back, as when the window is
  // activated again, unless it has gone away meanwhile.
  HWND back          = w->focusBeforeIcon;
  w->focusBeforeIcon = 0;
  if (back && IsChild(h, back) && IsWindowVisible(back) &&
      IsWindowEnabled(back))
    SetFocus(back);
  else
    SetFocus(h);
}

// Back from our own icon: the native window stands in the window's place.
static void LeaveOwnIcon(Window *w) {
  if (!w->ownIcon)
    return;
  w->ownIcon = false;
  if (w->native && S().backend->setWindowRect)
    S().backend->setWindowRect(w->native, w->rect.left, w->rect.top,
                               w->rect.right - w->rect.left,
                               w->rect.bottom - w->rect.top);
  MarkDirty(w, {0, 0, w->surface.width, w->surface.height});
}

void Restore(Window *w) {
  HWND h = w->hwnd;
  if (w->iconic) {
    w->iconic   = false;
    w->iconSlot = -1;
    w->style &= ~WS_MINIMIZE;
    LeaveOwnIcon(w);
    if (w->native && (w->style & WS_VISIBLE))
      S().backend->showWindow(w->native, true);
    if (w->zoomed) {
      InvalidateWhole(w, true);
      Send(h, WM_SIZE, SIZE_MAXIMIZED, 0);
      FocusRestored(h);
      return;
    }
    IRect target = w->normalRect;
    w->rect      = {0, 0, 0, 0};
    SetRectInternal(w, target, true);
    if ((w = W(h)))
      InvalidateWhole(w, true);
    FocusRestored(h);
    return;
  }
  if (w->zoomed) {
    w->zoomed = false;
    w->style &= ~WS_MAXIMIZE;
    SetRectInternal(w, w->normalRect, true);
  }
}

void Maximize(Window *w) {
  if (w->zoomed && !w->iconic)
    return;
  if (!w->iconic)
    w->normalRect = w->rect;
  bool wasIconic = w->iconic;
  w->iconic      = false;
  w->iconSlot    = -1;
  w->zoomed      = true;
  w->style &= ~WS_MINIMIZE;
  w->style |= WS_MAXIMIZE;
  int cx, cy;
  ScreenSize(&cx, &cy);
  if (wasIconic && w->native && (w->style & WS_VISIBLE))
    S().backend->showWindow(w->native, true);
  LeaveOwnIcon(w);
  int f = FrameWidth(w);
  SetRectInternal(w, {-f, -f, cx + f, cy + f}, true);
}

} // namespace win16::user
