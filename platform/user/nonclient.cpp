// nonclient.cpp - the frame and caption of a window in the Windows 3.1
// look, their hit testing, the one modal capture loop of the frame (it
// serves the caption buttons, the move loop and the scroll bars), and the
// caption's own tracking. The scroll bars are in scrollbar.cpp.
//
// Layout (window pixels): a 1 px black outline; a dialog frame adds 3 px
// of the caption colour and a black inner line (5 px a side); a caption
// is an 18 px bar with a black line below it; the system-menu box sits at
// its left, the minimize and maximize buttons at its right, each 18 px
// wide behind a black separator; scroll bars are 17 px.
#include "hooks.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <algorithm>

namespace win16::user {

namespace {

constexpr int kBar = 18; // caption bar and its buttons

// The window whose system menu is open, if any.
HWND g_sysMenuOpen = 0;

// The frame part held pressed, and its window.
HWND g_pressedHwnd  = 0;
FramePart g_pressed = FramePart::None;

} // namespace

void Fill(HDC hdc, const IRect &r, COLORREF c) {
  if (r.Empty())
    return;
  RECT rc{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &rc, b);
  DeleteObject(b);
}

void Frame(HDC hdc, const IRect &r, COLORREF c) {
  Fill(hdc, {r.left, r.top, r.right, r.top + 1}, c);
  Fill(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
  Fill(hdc, {r.left, r.top, r.left + 1, r.bottom}, c);
  Fill(hdc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

// A raised light-grey button face inside r.
void RaisedFace(HDC hdc, const IRect &r, bool pressed) {
  Fill(hdc, r, SysColor(COLOR_BTNFACE));
  if (pressed) {
    Fill(hdc, {r.left, r.top, r.right, r.top + 1}, SysColor(COLOR_BTNSHADOW));
    Fill(hdc, {r.left, r.top, r.left + 1, r.bottom}, SysColor(COLOR_BTNSHADOW));
    return;
  }
  COLORREF hi = SysColor(COLOR_BTNHIGHLIGHT), sh = SysColor(COLOR_BTNSHADOW);
  Fill(hdc, {r.left, r.top, r.right - 1, r.top + 1}, hi);
  Fill(hdc, {r.left, r.top, r.left + 1, r.bottom - 1}, hi);
  Fill(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, sh);
  Fill(hdc, {r.right - 1, r.top, r.right, r.bottom}, sh);
  Fill(hdc, {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, sh);
  Fill(hdc, {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, sh);
}

// A black triangle of `rows` rows centred in r: 0 up, 1 down, 2 left,
// 3 right.
void Arrow(HDC hdc, const IRect &r, int dir, int rows, bool gray) {
  COLORREF c = gray ? SysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < rows; ++i) {
    int half = (dir == 0 || dir == 2) ? i : rows - 1 - i;
    int off  = i - rows / 2;
    if (dir <= 1)
      Fill(hdc, {cx - half, cy + off, cx + half + 1, cy + off + 1}, c);
    else
      Fill(hdc, {cx + off, cy - half, cx + off + 1, cy + half + 1}, c);
  }
}

namespace {

struct CaptionParts {
  IRect bar, sysBox, minBox, maxBox, text;
};

CaptionParts Caption(const Window *w) {
  CaptionParts p;
  int f    = FrameWidth(w);
  int cx   = w->rect.right - w->rect.left;
  p.bar    = {f, f, cx - f, f + kBar};
  int left = p.bar.left, right = p.bar.right;
  if (w->style & WS_SYSMENU) {
    p.sysBox = {left, p.bar.top, left + kBar, p.bar.bottom};
    left += kBar + 1;
  }
  if (w->style & WS_MAXIMIZEBOX) {
    p.maxBox = {right - kBar, p.bar.top, right, p.bar.bottom};
    right -= kBar + 1;
  }
  if (w->style & WS_MINIMIZEBOX) {
    p.minBox = {right - kBar, p.bar.top, right, p.bar.bottom};
    right -= kBar + 1;
  }
  p.text = {left, p.bar.top, std::max(left, right), p.bar.bottom};
  return p;
}

} // namespace

CaptureEnd RunCaptureLoop(HWND hwnd, const CaptureHandlers &on) {
  SetCapture(hwnd);
  CaptureEnd end = CaptureEnd::Ended;
  MSG m;
  for (;;) {
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (on.untilButtonUp && !(GetKeyState(VK_LBUTTON) & 0x8000) &&
          S().input.empty())
        break;
      WaitMessage();
      if (!W(hwnd)) {
        end = CaptureEnd::WindowGone;
        break;
      }
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    bool mouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
    // A press tracker that takes only the mouse lets other messages be
    // dispatched even when its window has gone meanwhile.
    if ((mouse || on.other) && !W(hwnd)) {
      end = CaptureEnd::WindowGone;
      break;
    }
    if (mouse) {
      if (on.mouse(m))
        break;
      continue;
    }
    CaptureNext next = on.other ? on.other(m) : CaptureNext::Dispatch;
    if (next == CaptureNext::End)
      break;
    if (next == CaptureNext::Taken)
      continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == hwnd)
    ReleaseCapture();
  return end;
}

void SetPressedPart(HWND hwnd, FramePart part) {
  HWND was = g_pressedHwnd;
  if (hwnd == was && part == g_pressed)
    return;
  g_pressedHwnd = part == FramePart::None ? 0 : hwnd;
  g_pressed     = part;
  if (was && was != g_pressedHwnd && W(was))
    RedrawFrame(was);
  if (W(hwnd))
    RedrawFrame(hwnd);
  PresentAll();
}

FramePart PressedPart(const Window *w) {
  return w && w->hwnd == g_pressedHwnd ? g_pressed : FramePart::None;
}

bool TrackPress(HWND hwnd, const IRect &r, FramePart part) {
  bool inside = true;
  SetPressedPart(hwnd, part);
  CaptureHandlers on;
  on.mouse = [&](const MSG &m) {
    IRect wr = WindowOnScreen(W(hwnd));
    inside   = r.Offset(wr.left, wr.top).Contains(m.pt.x, m.pt.y);
    SetPressedPart(hwnd, inside ? part : FramePart::None);
    return m.message == WM_LBUTTONUP;
  };
  CaptureEnd end = RunCaptureLoop(hwnd, on);
  SetPressedPart(hwnd, FramePart::None);
  if (end == CaptureEnd::WindowGone)
    return false;
  return inside && W(hwnd);
}

int HitTest(Window *w, int sx, int sy) {
  IRect wr = WindowOnScreen(w);
  if (!wr.Contains(sx, sy))
    return HTNOWHERE;
  int x = sx - wr.left, y = sy - wr.top;
  IRect c = ClientInWindow(w);
  if (c.Contains(x, y))
    return HTCLIENT;
  if ((w->style & WS_VSCROLL) && ScrollBarRect(w, SB_VERT).Contains(x, y))
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && ScrollBarRect(w, SB_HORZ).Contains(x, y))
    return HTHSCROLL;
  if (HasCaption(w)) {
    CaptionParts p = Caption(w);
    if (p.sysBox.Contains(x, y))
      return HTSYSMENU;
    if (p.minBox.Contains(x, y))
      return HTMINBUTTON;
    if (p.maxBox.Contains(x, y))
      return HTMAXBUTTON;
    if (p.bar.Contains(x, y))
      return HTCAPTION;
  }
  return FrameWidth(w) ? HTBORDER : HTNOWHERE;
}

// Captions are written in the System font, as menus and message boxes are.
HFONT CaptionFont() {
  return (HFONT)GetStockObject(SYSTEM_FONT);
}

void DrawNonClient(HWND hwnd) {
  Window *w = W(hwnd);
  if (!w)
    return;
  Insets in = NcInsets(w);
  if (!in.left && !in.top && !in.right && !in.bottom)
    return;
  HDC hdc = MakeDC(w, false, nullptr);
  if (!hdc)
    return;
  int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
  int f       = FrameWidth(w);
  bool active = w->ncActive;
  if (f >= 1)
    Frame(hdc, {0, 0, cx, cy}, SysColor(COLOR_WINDOWFRAME));
  if (f == 5) {
    COLORREF fc =
        (w->style & WS_THICKFRAME) && !HasDlgFrame(w)
            ? SysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
            : SysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    for (int i = 1; i < 4; ++i)
      Frame(hdc, {i, i, cx - i, cy - i}, fc);
    Frame(hdc, {4, 4, cx - 4, cy - 4}, SysColor(COLOR_WINDOWFRAME));
  }
  if (HasCaption(w)) {
    CaptionParts p = Caption(w);
    Fill(hdc, p.bar,
         SysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Fill(hdc, {p.bar.left, p.bar.bottom, p.bar.right, p.bar.bottom + 1},
         SysColor(COLOR_WINDOWFRAME));
    if (!p.sysBox.Empty()) {
      Fill(hdc, p.sysBox, SysColor(COLOR_BTNFACE));
      Fill(hdc, {p.sysBox.right, p.bar.top, p.sysBox.right + 1, p.bar.bottom},
           SysColor(COLOR_WINDOWFRAME));
      // The bar that looks like a space bar, with its shadow.
      int mid = (p.sysBox.top + p.sysBox.bottom) / 2;
      IRect bar{p.sysBox.left + 3, mid - 2, p.sysBox.right - 4, mid + 1};
      Fill(hdc, bar.Offset(1, 1), SysColor(COLOR_BTNSHADOW));
      Fill(hdc, bar, RGB(255, 255, 255));
      Frame(hdc, bar, RGB(0, 0, 0));
      if ((hwnd == g_sysMenuOpen || PressedPart(w) == FramePart::SysBox) &&
          !w->iconic) {
        RECT br{int16_t(p.sysBox.left), int16_t(p.sysBox.top),
                int16_t(p.sysBox.right), int16_t(p.sysBox.bottom)};
        InvertRect(hdc, &br);
      }
    }
    for (int i = 0; i < 2; ++i) {
      IRect b = i == 0 ? p.minBox : p.maxBox;
      if (b.Empty())
        continue;
      Fill(hdc, {b.left - 1, p.bar.top, b.left, p.bar.bottom},
           SysColor(COLOR_WINDOWFRAME));
      bool pressed =
          PressedPart(w) == (i == 0 ? FramePart::MinBox : FramePart::MaxBox);
      RaisedFace(hdc, b, pressed);
      // A pressed face shows its symbol a pixel down and right.
      if (pressed)
        b = b.Offset(1, 1);
      bool up = i == 1 && !(w->zoomed && !w->iconic);
      if (i == 1 && w->zoomed) {
        // Restore: both triangles.
        Arrow(hdc, {b.left, b.top, b.right, b.top + 9}, 0, 4, false);
        Arrow(hdc, {b.left, b.top + 9, b.right, b.bottom}, 1, 4, false);
      } else
        Arrow(hdc, b, up ? 0 : 1, 4, false);
    }
    if (!p.text.Empty()) {
      RECT tr{int16_t(p.text.left), int16_t(p.text.top), int16_t(p.text.right),
              int16_t(p.text.bottom)};
      HGDIOBJ old = SelectObject(hdc, CaptionFont());
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, SysColor(active ? COLOR_CAPTIONTEXT
                                        : COLOR_INACTIVECAPTIONTEXT));
      DrawText(hdc, w->text.c_str(), -1, &tr,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(hdc, old);
    }
  }
  if (w->style & WS_VSCROLL)
    DrawScrollBar(hdc, w, SB_VERT);
  if (w->style & WS_HSCROLL)
    DrawScrollBar(hdc, w, SB_HORZ);
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    IRect c = ClientInWindow(w);
    Fill(hdc,
         {c.right, c.bottom, c.right + kScrollBarWidth,
          c.bottom + kScrollBarWidth},
         SysColor(COLOR_BTNFACE));
  }
  ReleaseWindowDC(hdc);
}

void SetSystemMenuOpen(HWND hwnd, bool open) {
  HWND was = g_sysMenuOpen;
  if (open)
    g_sysMenuOpen = hwnd;
  else if (hwnd == g_sysMenuOpen)
    g_sysMenuOpen = 0;
  if (was && was != g_sysMenuOpen)
    RedrawFrame(was);
  if (g_sysMenuOpen && g_sysMenuOpen != was)
    RedrawFrame(g_sysMenuOpen);
}

bool TrackCaptionPart(HWND hwnd, int hit) {
  Window *w = W(hwnd);
  if (!w)
    return false;
  CaptionParts p = Caption(w);
  switch (hit) {
  case HTSYSMENU:
    return TrackPress(hwnd, p.sysBox, FramePart::SysBox);
  case HTMINBUTTON:
    return TrackPress(hwnd, p.minBox, FramePart::MinBox);
  case HTMAXBUTTON:
    return TrackPress(hwnd, p.maxBox, FramePart::MaxBox);
  }
  return false;
}

// Caption buttons: pressed while the pointer is over the held button, the
// command when it comes up over it.
void TrackCaptionButton(HWND hwnd, int hit) {
  if (!TrackCaptionPart(hwnd, hit) || !W(hwnd))
    return;
  if (hit == HTMINBUTTON)
    Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else
    Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

// Moves a window with the mouse (from a caption press at sx, sy, until
// the button comes up) or with the keyboard (arrows, Enter, Esc).
void MoveLoop(HWND hwnd, int sx, int sy, bool keyboard) {
  Window *w = W(hwnd);
  if (!w || w->iconic || w->zoomed)
    return;
  IRect start = w->rect;
  int curX = start.left, curY = start.top;
  bool moved = false;
  // Where the display can, a grey outline follows the mouse and the
  // window moves once, at the end, as in 3.1; elsewhere (a window manager
  // moves the windows) the window itself follows.
  auto outline = S().backend ? S().backend->showMoveOutline : nullptr;
  auto frameAt = [&] {
    return IRect{curX, curY, curX + start.right - start.left,
                 curY + start.bottom - start.top};
  };
  IRect first = frameAt();
  bool ghost  = outline && outline(&first);
  if (ghost)
    PresentAll();
  auto place = [&] {
    if (ghost) {
      IRect f = frameAt();
      outline(&f);
      PresentAll();
      return;
    }
    SetWindowPos(hwnd, 0, curX, curY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  CaptureHandlers on;
  on.untilButtonUp = !keyboard;
  on.mouse         = [&](const MSG &m) {
    if (m.message == WM_MOUSEMOVE) {
      if (keyboard && !moved) {
        // The first mouse move after SC_MOVE picks the window up.
        sx    = m.pt.x;
        sy    = m.pt.y;
        moved = true;
        return false;
      }
      curX = start.left + (m.pt.x - sx);
      curY = start.top + (m.pt.y - sy);
      place();
      return false;
    }
    return m.message == WM_LBUTTONUP || m.message == WM_LBUTTONDOWN;
  };
  on.other = [&](const MSG &m) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      const int step = 8;
      switch (m.wParam) {
      case VK_LEFT:
        curX -= step;
        break;
      case VK_RIGHT:
        curX += step;
        break;
      case VK_UP:
        curY -= step;
        break;
      case VK_DOWN:
        curY += step;
        break;
      case VK_RETURN:
        return CaptureNext::End;
      case VK_ESCAPE:
        curX = start.left;
        curY = start.top;
        place();
        return CaptureNext::End;
      default:
        return CaptureNext::Taken;
      }
      place();
      return CaptureNext::Taken;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP ||
        m.message == WM_CHAR || m.message == WM_SYSCHAR)
      return CaptureNext::Taken;
    return CaptureNext::Dispatch;
  };
  // The system menu's Move shows the four-way arrow until it ends; a
  // drag by the caption keeps the pointer as it is.
  HCURSOR hcurSave = keyboard ? SetCursor(LoadCursor(0, IDC_SIZE)) : 0;
  CaptureEnd end   = RunCaptureLoop(hwnd, on);
  if (ghost) {
    outline(nullptr);
    // The one move, to where the outline was let go (Esc put it back).
    if (end != CaptureEnd::WindowGone && W(hwnd) &&
        (curX != start.left || curY != start.top))
      SetWindowPos(hwnd, 0, curX, curY, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PresentAll();
  }
  if (keyboard)
    SetCursor(hcurSave);
}

} // namespace win16::user
