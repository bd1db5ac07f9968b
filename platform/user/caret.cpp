// caret.cpp - the one caret of the process.
//
// As on Windows there is a single caret, owned by one window at a time
// (the one with the focus, by convention). It is drawn by inverting its
// rectangle on the owner's client area, so drawing it twice takes it
// away again; a timer on the owner flips it every half second. A new
// caret starts hidden: its owner calls ShowCaret once, and each
// HideCaret needs its own ShowCaret. Where the caret of a text box is
// goes to the display too, for a text input of its own.
#include "user/user.h"
#include "user/wnd.h"
#include "win16.h"

namespace {

// Outside the range controls and applications use for their own timers.
const UINT kBlinkTimer = 0xCA7E;
UINT g_blinkMs         = 530;

struct Caret {
  HWND owner = 0;
  int width = 1, height = 1;
  int x = 0, y = 0;
  int hidden = 1;     // ShowCaret calls still needed before it shows
  bool drawn = false; // inverted on the screen right now
};

Caret &K() {
  static Caret c;
  return c;
}

void Invert() {
  Caret &c = K();
  if (!c.owner || !IsWindow(c.owner))
    return;
  HDC hdc = GetDC(c.owner);
  if (!hdc)
    return;
  PatBlt(hdc, c.x, c.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, hdc);
  c.drawn = !c.drawn;
}

void Erase() {
  if (K().drawn)
    Invert();
}

void Blink(HWND, UINT, UINT, DWORD) {
  Caret &c = K();
  if (!c.owner || !IsWindow(c.owner))
    return;
  if (c.hidden > 0 && !c.drawn)
    return;
  Invert();
}

void Restart() {
  Caret &c = K();
  if (!c.owner)
    return;
  SetTimer(c.owner, kBlinkTimer, g_blinkMs, Blink);
}

} // namespace

void SetCaretBlinkTime(UINT uMSeconds) {
  if (uMSeconds == 0)
    return;
  g_blinkMs = uMSeconds;
  Restart();
}

UINT GetCaretBlinkTime(void) {
  return g_blinkMs;
}

void CreateCaret(HWND hwnd, HBITMAP, int nWidth, int nHeight) {
  if (!IsWindow(hwnd))
    return;
  DestroyCaret();
  Caret &c = K();
  c.owner  = hwnd;
  c.width  = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
  c.height = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
  if (c.width <= 0)
    c.width = 1;
  if (c.height <= 0)
    c.height = 1;
  c.x = c.y = 0;
  c.hidden  = 1;
  c.drawn   = false;
}

void DestroyCaret(void) {
  Caret &c = K();
  if (!c.owner)
    return;
  Erase();
  if (IsWindow(c.owner))
    KillTimer(c.owner, kBlinkTimer);
  c.owner  = 0;
  c.hidden = 1;
  c.drawn  = false;
}

void HideCaret(HWND hwnd) {
  Caret &c = K();
  if (!c.owner || (hwnd && hwnd != c.owner))
    return;
  Erase();
  c.hidden++;
}

void ShowCaret(HWND hwnd) {
  Caret &c = K();
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0)
    return;
  if (--c.hidden == 0) {
    if (!c.drawn)
      Invert();
    Restart(); // a fresh full "on" phase, so typing never shows a gap
  }
}

void SetCaretPos(int x, int y) {
  Caret &c = K();
  if (!c.owner)
    return;
  if (c.x == x && c.y == y)
    return;
  Erase();
  c.x = x;
  c.y = y;
  if (c.hidden == 0) {
    Invert();
    Restart();
  }
}

void GetCaretPos(LPPOINT lpPoint) {
  if (!lpPoint)
    return;
  lpPoint->x = (int16_t)K().x;
  lpPoint->y = (int16_t)K().y;
}

namespace win16::user {

void TellTextInput() {
  struct Told {
    const display::Backend *to = nullptr; // a display told nothing yet: off
    bool on                    = false;
    POINT at                   = {-1, -1};
    int height                 = 0;
  };
  static Told told;
  State &s = S();
  if (!s.started || !s.backend || !s.backend->textInput)
    return;
  if (told.to != s.backend)
    told = Told{s.backend};
  HWND f = GetFocus();
  char cls[8];
  bool on = f && IsWindowVisible(f) && IsWindowEnabled(f) &&
            GetClassName(f, cls, sizeof cls) && lstrcmpi(cls, "Edit") == 0 &&
            !(GetWindowLong(f, GWL_STYLE) & ES_READONLY);
  POINT pt = {0, 0};
  int h    = 0;
  if (on) {
    GetCaretPos(&pt);
    ClientToScreen(f, &pt);
    RECT r;
    GetClientRect(f, &r);
    h = r.bottom - r.top;
  }
  if (on == told.on &&
      (!on || (pt.x == told.at.x && pt.y == told.at.y && h == told.height)))
    return;
  told.on     = on;
  told.at     = pt;
  told.height = h;
  s.backend->textInput(on, pt.x, pt.y, h);
}

} // namespace win16::user
