// focus.cpp - keyboard focus, activation, mouse capture, the key state,
// and what the GDI asks about the foreground window.
#include "hooks.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

namespace win16::user {

void UpdateKeyState(int vk, bool down) {
  uint8_t &k = S().keys[vk & 0xFF];
  // The low bit toggles on a fresh press only; auto-repeat finds 0x80 already set and leaves it.
  // From 0x00 a press gives 0x81, release 0x01, and the next press 0x80.
  if (down && !(k & 0x80))
    k ^= 0x01;
  k = down ? uint8_t(k | 0x80) : uint8_t(k & ~0x80);
  // The left and right keys of a pair count as the pair's key.
}

namespace {

void *g_grabbedFor = nullptr; // the native window the pointer is grabbed for

// A press outside the program must end a popup that holds the capture (a
// menu, a dropped-down list), as in 3.1: the display grabs the pointer
// for it. The frame's loops and the controls hold the capture only with a
// button down, when the display reports the pointer anyway.
void UpdatePointerGrab() {
  State &s  = S();
  Window *w = s.capture ? W(s.capture) : nullptr;
  void *want =
      w && IsTop(w) && (w->style & WS_POPUP) && !HasCaption(w) && !w->iconic
          ? w->native
          : nullptr;
  if (want == g_grabbedFor)
    return;
  g_grabbedFor = want;
  if (s.started && s.backend && s.backend->grabPointer)
    s.backend->grabPointer(want);
}

} // namespace

void ForgetWindow(HWND hwnd) {
  State &s = S();
  if (s.focus == hwnd)
    s.focus = 0;
  if (s.capture == hwnd) {
    s.capture = 0;
    UpdatePointerGrab();
  }
  if (s.active == hwnd)
    s.active = 0;
  if (s.lastDownHwnd == hwnd)
    s.lastDownHwnd = 0;
}

bool IsForegroundWindow(HWND hwnd) {
  HWND top = GetTopLevel(hwnd);
  // A dead handle gives 0, which must not match an active window of 0.
  return top && top == S().active;
}

void SystemPaletteChanged(HWND realizing) {
  // Works on a copy, because a handler may create or destroy windows and change the list during
  // the loop.
  std::vector<HWND> tops = S().topLevels;
  for (HWND h : tops)
    if (W(h))
      Send(h, WM_PALETTECHANGED, realizing, 0);
}

// The system palette is the GDI's, which links without USER.
static const bool g_paletteHooksSet = [] {
  hooks::isForegroundWindow   = IsForegroundWindow;
  hooks::systemPaletteChanged = SystemPaletteChanged;
  return true;
}();

} // namespace win16::user

using namespace win16;
using namespace win16::user;

HWND SetFocus(HWND hwnd) {
  State &s = S();
  HWND old = s.focus;
  if (hwnd) {
    Window *w = W(hwnd);
    if (!w || w->destroying)
      return 0;
    Window *top = TopOf(w);
    // Activation comes first and can itself move the focus, through WM_ACTIVATE, so the old focus
    // is read again afterwards.
    if (top && top->hwnd != s.active && !(top->style & WS_DISABLED)) {
      SetActiveWindow(top->hwnd);
      if (!W(hwnd))
        return 0;
    }
    old = s.focus;
  }
  if (old == hwnd)
    return old;
  if (old && W(old))
    Send(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may have destroyed the target; the focus then stays unassigned to it.
  if (hwnd && !W(hwnd))
    return old;
  // Set before WM_SETFOCUS goes out, so that GetFocus in the handler gives the new window.
  s.focus = hwnd;
  if (hwnd)
    Send(hwnd, WM_SETFOCUS, old && W(old) ? old : 0, 0);
  return old;
}

HWND GetFocus(void) {
  return S().focus;
}

HWND SetActiveWindow(HWND hwnd) {
  State &s  = S();
  Window *w = W(hwnd);
  if (hwnd && !w)
    return 0;
  if (w)
    w = TopOf(w);
  hwnd     = w ? w->hwnd : 0;
  HWND old = s.active;
  // A window that is already active is only raised; no activation messages go out.
  if (old == hwnd) {
    if (w) {
      RaiseTop(w);
      if (w->native && s.backend->activateWindow)
        s.backend->activateWindow(w->native);
    }
    return old;
  }
  // Recorded before any message is sent. A handler that calls SetFocus then finds its top-level
  // window active and does not activate it a second time.
  s.active = hwnd;
  if (old && W(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE,
         MAKELPARAM(hwnd, IsIconic(old) ? 1 : 0));
  }
  if (hwnd && W(hwnd)) {
    w = W(hwnd);
    RaiseTop(w);
    if (w->native && s.backend->activateWindow && !w->iconic)
      s.backend->activateWindow(w->native);
    Send(hwnd, WM_QUERYNEWPALETTE, 0, 0);
    if (W(hwnd))
      Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (W(hwnd))
      Send(hwnd, WM_ACTIVATE, s.clickActivate ? WA_CLICKACTIVE : WA_ACTIVE,
           MAKELPARAM(old && W(old) ? old : 0, IsIconic(hwnd) ? 1 : 0));
  }
  // The focus never stays in a window that is no longer active.
  if (s.focus && GetTopLevel(s.focus) != s.active && s.active == hwnd)
    SetFocus(0);
  return old && W(old) ? old : 0;
}

HWND GetActiveWindow(void) {
  return S().active;
}

HWND SetCapture(HWND hwnd) {
  State &s  = S();
  HWND prev = s.capture;
  s.capture = W(hwnd) ? hwnd : 0;
  UpdatePointerGrab();
  return prev;
}

void ReleaseCapture(void) {
  S().capture = 0;
  UpdatePointerGrab();
}

HWND GetCapture(void) {
  return S().capture;
}

int16_t GetKeyState(int nVirtKey) {
  uint8_t k = S().keys[nVirtKey & 0xFF];
  // A pressed key sets the sign bit, so callers can test for a negative result.
  return int16_t(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

void GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint)
    *lpPoint = S().cursorPos;
}

HWND TestGetForegroundWindow(void) {
  return S().active;
}
