// scrollbar.cpp - the scroll bars of a window (WS_VSCROLL, WS_HSCROLL):
// their parts, painting, the mouse tracking with its auto-repeat, and the
// SetScrollPos family.
//
// They live in USER, not beside the controls: they are part of a window's
// frame (drawn, hit-tested and tracked with it, in nonclient.cpp's
// capture loop) and their state is in the window's own record, as in
// Windows, where USER keeps them with the non-client area.
//
// Not implemented: the SCROLLBAR control class, keyboard scrolling.
#include "user/user.h"
#include "user/wnd.h"

#include <algorithm>

namespace win16::user {

// The scroll bar's rectangle in window pixels.
IRect ScrollBarRect(const Window *w, int bar) {
  // ClientInWindow stops short of both bars, so each bar starts at the client's edge and spans
  // just the client's length. Where both bars are shown, the square in the corner belongs to
  // neither.
  IRect c = ClientInWindow(w);
  if (bar == SB_VERT)
    return {c.right, c.top, c.right + kScrollBarWidth, c.bottom};
  return {c.left, c.bottom, c.right, c.bottom + kScrollBarWidth};
}

namespace {

// Any value but SB_VERT gives the horizontal bar, so the public calls check nBar first. The
// reference points into the window's record and dies with it.
ScrollBar &Bar(Window *w, int bar) {
  return bar == SB_VERT ? w->vscroll : w->hscroll;
}

// Arrow buttons, thumb and the two page areas of a scroll bar.
struct BarParts {
  IRect lineUp, lineDown, thumb, pageUp, pageDown;
  int trackStart = 0, trackLen = 0; // along the bar, for the thumb's top
};

// Worked out afresh from the bar's current range and position on each call, so the result goes
// stale once a window procedure moves the thumb.
BarParts Parts(const Window *w, int bar) {
  BarParts p;
  IRect r             = ScrollBarRect(w, bar);
  bool vert           = bar == SB_VERT;
  int len             = vert ? r.bottom - r.top : r.right - r.left;
  // On a short bar the arrows share the length: 20 pixels give at most 10 each, which leaves no
  // track.
  int arrow           = std::min(kScrollBarWidth, len / 2);
  const ScrollBar &sb = bar == SB_VERT ? w->vscroll : w->hscroll;
  if (vert) {
    p.lineUp   = {r.left, r.top, r.right, r.top + arrow};
    p.lineDown = {r.left, r.bottom - arrow, r.right, r.bottom};
  } else {
    p.lineUp   = {r.left, r.top, r.left + arrow, r.bottom};
    p.lineDown = {r.right - arrow, r.top, r.right, r.bottom};
  }
  int track    = len - 2 * arrow;
  p.trackStart = arrow;
  // How far the thumb can travel: the track less the thumb's own length.
  p.trackLen   = std::max(0, track - kScrollBarWidth);
  // Without a real range, or with a track shorter than the thumb, the thumb and page areas stay as
  // constructed. The test also keeps the division below from dividing by zero.
  if (sb.max > sb.min && track >= kScrollBarWidth) {
    // With arrows of 16, a travel of 100 and a range of 0 to 50, position 20 puts the thumb at 16
    // + 20 * 100 / 50 = 56. The product is taken in 64 bits so that a wide range cannot overflow
    // it.
    int t =
        arrow + int((long long)(std::clamp(sb.pos, sb.min, sb.max) - sb.min) *
                    p.trackLen / (sb.max - sb.min));
    if (vert) {
      p.thumb    = {r.left, r.top + t, r.right, r.top + t + kScrollBarWidth};
      p.pageUp   = {r.left, r.top + arrow, r.right, p.thumb.top};
      p.pageDown = {r.left, p.thumb.bottom, r.right, r.bottom - arrow};
    } else {
      p.thumb    = {r.left + t, r.top, r.left + t + kScrollBarWidth, r.bottom};
      p.pageUp   = {r.left + arrow, r.top, p.thumb.left, r.bottom};
      p.pageDown = {p.thumb.right, r.top, r.right - arrow, r.bottom};
    }
  }
  return p;
}

// The frame part of an arrow: 0 the up (left) one, 1 the down (right).
FramePart ArrowPart(int bar, int which) {
  if (bar == SB_VERT)
    return which == 0 ? FramePart::VLineUp : FramePart::VLineDown;
  return which == 0 ? FramePart::HLineUp : FramePart::HLineDown;
}

} // namespace

// Paints from back to front: the track, the arrows, then the thumb. An empty range shows as
// disabled arrows and no thumb.
void DrawScrollBar(HDC hdc, Window *w, int bar) {
  IRect r = ScrollBarRect(w, bar);
  if (r.Empty())
    return;
  BarParts p = Parts(w, bar);
  Fill(hdc, r, SysColor(COLOR_SCROLLBAR));
  Frame(hdc, r, RGB(0, 0, 0));
  bool vert    = bar == SB_VERT;
  bool enabled = Bar(w, bar).max > Bar(w, bar).min;
  for (int i = 0; i < 2; ++i) {
    IRect a = i == 0 ? p.lineUp : p.lineDown;
    if (a.Empty())
      continue;
    Frame(hdc, a, RGB(0, 0, 0));
    IRect in{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
    // TrackScrollBar sets the pressed part while the pointer is on an arrow; the glyph then moves
    // one pixel right and down with the face.
    bool pressed = PressedPart(w) == ArrowPart(bar, i);
    RaisedFace(hdc, in, pressed);
    Arrow(hdc, pressed ? in.Offset(1, 1) : in, vert ? i : 2 + i, 4, !enabled);
  }
  if (!p.thumb.Empty()) {
    Frame(hdc, p.thumb, RGB(0, 0, 0));
    RaisedFace(hdc,
               {p.thumb.left + 1, p.thumb.top + 1, p.thumb.right - 1,
                p.thumb.bottom - 1},
               false);
  }
}

// Hit-tests once, at the press, and keeps that part until the button is released. Arrows and page
// areas send their code at once and then on a timer; the thumb sends positions as it moves.
void TrackScrollBar(HWND hwnd, int bar, int sx, int sy) {
  Window *w = W(hwnd);
  if (!w)
    return;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  IRect wr = WindowOnScreen(w);
  // Parts works in window pixels, so the screen point is converted first.
  int x = sx - wr.left, y = sy - wr.top;
  BarParts p = Parts(w, bar);
  int code   = -1;
  bool thumb = false;
  if (p.lineUp.Contains(x, y))
    code = SB_LINEUP;
  else if (p.lineDown.Contains(x, y))
    code = SB_LINEDOWN;
  else if (p.thumb.Contains(x, y))
    thumb = true;
  else if (p.pageUp.Contains(x, y))
    code = SB_PAGEUP;
  else if (p.pageDown.Contains(x, y))
    code = SB_PAGEDOWN;
  if (code < 0 && !thumb)
    return;
  bool vert          = bar == SB_VERT;
  // Where on the thumb the pointer took hold, so that the thumb does not jump to the pointer at
  // the first move.
  int grab           = vert ? y - p.thumb.top : x - p.thumb.left;
  // The last position reported. The bar's own position is not written here; it changes when the
  // window's code calls SetScrollPos.
  int pos            = Bar(w, bar).pos;
  const UINT kRepeat = 0xFFF0;
  // An arrow looks pressed while the pointer is over it, as a button does.
  bool arrow = code == SB_LINEUP || code == SB_LINEDOWN;
  FramePart press =
      arrow ? ArrowPart(bar, code == SB_LINEUP ? 0 : 1) : FramePart::None;
  if (arrow)
    SetPressedPart(hwnd, press);
  if (!thumb) {
    // The first step comes with the press itself. The timer waits 400 ms before the first repeat,
    // and each tick sets it to 50 ms.
    Send(hwnd, msg, WPARAM(code), 0);
    SetTimer(hwnd, kRepeat, 400, nullptr);
  }
  int lastX = x, lastY = y;
  CaptureHandlers on;
  on.other = [&](const MSG &m) {
    if (m.message != WM_TIMER || m.hwnd != hwnd || m.wParam != kRepeat)
      return CaptureNext::Dispatch;
    SetTimer(hwnd, kRepeat, 50, nullptr);
    // Taken again at each tick because the thumb may have moved. Paging therefore stops once the
    // thumb lies under the pointer.
    BarParts now = Parts(W(hwnd), bar);
    IRect part   = code == SB_LINEUP     ? now.lineUp
                   : code == SB_LINEDOWN ? now.lineDown
                   : code == SB_PAGEUP   ? now.pageUp
                                         : now.pageDown;
    // Off the part, the timer keeps running without sending, so scrolling resumes when the pointer
    // comes back.
    if (part.Contains(lastX, lastY))
      Send(hwnd, msg, WPARAM(code), 0);
    return CaptureNext::Taken;
  };
  on.mouse = [&](const MSG &m) {
    Window *now = W(hwnd);
    IRect wr    = WindowOnScreen(now);
    // Shared with the timer handler, which has no pointer position of its own to test.
    lastX       = m.pt.x - wr.left;
    lastY       = m.pt.y - wr.top;
    if (arrow) {
      BarParts now = Parts(W(hwnd), bar);
      IRect part   = code == SB_LINEUP ? now.lineUp : now.lineDown;
      SetPressedPart(hwnd,
                     part.Contains(lastX, lastY) ? press : FramePart::None);
    }
    if (thumb && m.message == WM_MOUSEMOVE) {
      BarParts parts = Parts(now, bar);
      ScrollBar &sb  = Bar(now, bar);
      // With the thumb at 56 and pressed at 60, grab is 4. Moving to 80 gives 80 - 4 - 16 = 60,
      // and 60 * 50 / 100 is position 30.
      int along      = (vert ? lastY : lastX) - grab - parts.trackStart;
      int range      = sb.max - sb.min;
      int np =
          parts.trackLen > 0
              ? sb.min + int((long long)std::clamp(along, 0, parts.trackLen) *
                             range / parts.trackLen)
              : sb.min;
      // Several pixels can map to one position; a message goes out just when the position changes.
      if (np != pos) {
        pos = np;
        Send(hwnd, msg, SB_THUMBTRACK, MAKELPARAM(pos, 0));
      }
    }
    return m.message == WM_LBUTTONUP;
  };
  // The handlers hold this call's locals by reference, which works because the loop finishes
  // before the call returns.
  CaptureEnd end = RunCaptureLoop(hwnd, on);
  if (arrow)
    SetPressedPart(hwnd, FramePart::None);
  // A window procedure may have destroyed the window during the loop; then nothing more is sent.
  if (end == CaptureEnd::WindowGone || !W(hwnd))
    return;
  KillTimer(hwnd, kRepeat);
  if (thumb)
    Send(hwnd, msg, SB_THUMBPOSITION, MAKELPARAM(pos, 0));
  Send(hwnd, msg, SB_ENDSCROLL, 0);
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw) {
  Window *w = W(hwnd);
  if (!w || (nBar != SB_VERT && nBar != SB_HORZ))
    return 0;
  ScrollBar &sb = Bar(w, nBar);
  int old       = sb.pos;
  // std::clamp needs its bounds in order, and the range may be stored reversed. A range of 100 to
  // 0 still limits the position to 0..100.
  sb.pos = std::clamp(nPos, std::min(sb.min, sb.max), std::max(sb.min, sb.max));
  if (bRedraw && old != sb.pos)
    RedrawFrame(hwnd);
  return old;
}

int GetScrollPos(HWND hwnd, int nBar) {
  Window *w = W(hwnd);
  if (!w || (nBar != SB_VERT && nBar != SB_HORZ))
    return 0;
  return Bar(w, nBar).pos;
}

// The range is kept as given and the position pulled into it: position 80 becomes 50 when the
// range shrinks to 0..50. No scroll message is sent.
void SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos,
                    BOOL bRedraw) {
  Window *w = W(hwnd);
  if (!w || (nBar != SB_VERT && nBar != SB_HORZ))
    return;
  ScrollBar &sb = Bar(w, nBar);
  sb.min        = nMinPos;
  sb.max        = nMaxPos;
  sb.pos =
      std::clamp(sb.pos, std::min(sb.min, sb.max), std::max(sb.min, sb.max));
  if (bRedraw)
    RedrawFrame(hwnd);
}

// Either pointer may be null. A bad handle or bar reports 0 and 0.
void GetScrollRange(HWND hwnd, int nBar, int *lpMinPos, int *lpMaxPos) {
  Window *w = W(hwnd);
  int mn = 0, mx = 0;
  if (w && (nBar == SB_VERT || nBar == SB_HORZ)) {
    mn = Bar(w, nBar).min;
    mx = Bar(w, nBar).max;
  }
  if (lpMinPos)
    *lpMinPos = mn;
  if (lpMaxPos)
    *lpMaxPos = mx;
}

void ShowScrollBar(HWND hwnd, int wBar, BOOL bShow) {
  Window *w = W(hwnd);
  if (!w)
    return;
  // Any value other than SB_VERT and SB_HORZ means both bars.
  DWORD bits   = wBar == SB_VERT   ? WS_VSCROLL
                 : wBar == SB_HORZ ? WS_HSCROLL
                                   : (WS_VSCROLL | WS_HSCROLL);
  DWORD before = w->style;
  if (bShow)
    w->style |= bits;
  else
    w->style &= ~bits;
  if (before == w->style)
    return;
  // The client area changed size: the whole window is drawn again.
  InvalidateWhole(w, true);
  // Measured after the style change, so WM_SIZE carries the new client size.
  IRect c = ClientInWindow(w);
  Send(hwnd, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(c.right - c.left, c.bottom - c.top));
}
