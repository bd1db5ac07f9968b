// static.cpp - the STATIC control: text, icons, rectangles and frames.
//
// Not implemented: SS_USERITEM, SS_NOTIFY-style notifications (Windows 3.1
// statics send none).
#include "dialog/dlgpriv.h"
#include "user/user.h"
#include "user/wndstate.h"

#include <string>

namespace {

// The state of one static.
struct Static {
  HFONT font = 0; // from WM_SETFONT, 0 for the system font
  HICON icon = 0; // SS_ICON: the icon shown
};

UINT StaticType(HWND hwnd) {
  return (UINT)(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

void PaintText(const Static &st, HWND hwnd, HDC hdc, DWORD style);
void PaintIcon(const Static &st, HWND hwnd, HDC hdc, DWORD style);
void PaintRect(const Static &st, HWND hwnd, HDC hdc, DWORD style);
void PaintFrame(const Static &st, HWND hwnd, HDC hdc, DWORD style);

using PaintFunc = void (*)(const Static &, HWND, HDC, DWORD);

// From the type in the style's low four bits to the paint function.
const PaintFunc kPaint[16] = {
    PaintText,  // SS_LEFT
    PaintText,  // SS_CENTER
    PaintText,  // SS_RIGHT
    PaintIcon,  // SS_ICON
    PaintRect,  // SS_BLACKRECT
    PaintRect,  // SS_GRAYRECT
    PaintRect,  // SS_WHITERECT
    PaintFrame, // SS_BLACKFRAME
    PaintFrame, // SS_GRAYFRAME
    PaintFrame, // SS_WHITEFRAME
    nullptr,    // 0x0A: SS_USERITEM, not implemented
    PaintText,  // SS_SIMPLE
    PaintText,  // SS_LEFTNOWORDWRAP
    nullptr,    nullptr, nullptr,
};

void LoadStaticIcon(Static &st, HWND hwnd, LPCSTR name) {
  HICON icon = 0;
  if (name && name[0]) {
    HINSTANCE inst = (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE);
    icon           = LoadIcon(inst, name);
    if (!icon)
      icon = LoadIcon(0, name);
  }
  st.icon = icon;
  if (icon)
    SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON),
                 GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT HandleStatic(Static &st, HWND hwnd, UINT msg, WPARAM wParam,
                     LPARAM lParam) {
  switch (msg) {
  case WM_CREATE: {
    const CREATESTRUCT *cs = (const CREATESTRUCT *)lParam;
    if (StaticType(hwnd) == SS_ICON)
      LoadStaticIcon(st, hwnd, cs->lpszName);
    return 0;
  }
  case WM_ERASEBKGND:
    return 1; // painted with the parent's WM_CTLCOLOR brush at WM_PAINT
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc     = BeginPaint(hwnd, &ps);
    DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
    if (PaintFunc paint = kPaint[style & 0x0F])
      paint(st, hwnd, hdc, style);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_SETTEXT: {
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    if (StaticType(hwnd) == SS_ICON)
      LoadStaticIcon(st, hwnd, (LPCSTR)lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
  }
  case WM_SETFONT:
    st.font = (HFONT)wParam;
    if (LOWORD(lParam))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return st.font;
  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_NCHITTEST:
    // As in Windows 3.1 a static lets the mouse through to what lies
    // below it, so a frame drawn over controls does not swallow clicks.
    return HTTRANSPARENT;
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A static has no way to tell its parent that memory ran out: the message
// gets 0.
win16::StateClass<Static> g_staticClass = {
    win16::CreateState<Static>, HandleStatic, nullptr, nullptr, 0, {}};

struct RegisterStaticClass {
  RegisterStaticClass() {
    win16::RegisterSystemClass("STATIC",
                               win16::StateProc<Static, g_staticClass>, 0);
  }
} g_registerStaticClass;

// The brush and colours the parent chooses for this control.
HBRUSH ParentBrush(HWND hwnd, HDC hdc) {
  HWND parent  = GetParent(hwnd);
  HBRUSH brush = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, hdc,
                                              MAKELPARAM(hwnd, CTLCOLOR_STATIC))
                        : 0;
  return brush ? brush : (HBRUSH)GetStockObject(WHITE_BRUSH);
}

void PaintText(const Static &st, HWND hwnd, HDC hdc, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = st.font ? SelectObject(hdc, st.font) : 0;
  // As in Windows 3.1 the text is drawn opaque, on the background colour
  // that the parent set in WM_CTLCOLOR.
  HBRUSH brush = ParentBrush(hwnd, hdc);
  FillRect(hdc, &rc, brush);
  if (!IsWindowEnabled(hwnd))
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));

  UINT format = DT_EXPANDTABS;
  switch (style & 0x0F) {
  case SS_CENTER:
    format |= DT_CENTER | DT_WORDBREAK;
    break;
  case SS_RIGHT:
    format |= DT_RIGHT | DT_WORDBREAK;
    break;
  case SS_SIMPLE:
    format = DT_LEFT | DT_SINGLELINE;
    break;
  case SS_LEFTNOWORDWRAP:
    format |= DT_LEFT;
    break;
  default:
    format |= DT_LEFT | DT_WORDBREAK;
    break;
  }
  if (style & SS_NOPREFIX)
    format |= DT_NOPREFIX;
  std::string text = win16::user::WindowText(hwnd);
  if (!text.empty())
    DrawText(hdc, text.c_str(), (int)text.size(), &rc, format);
  if (oldFont)
    SelectObject(hdc, oldFont);
}

void PaintIcon(const Static &st, HWND hwnd, HDC hdc, DWORD) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, ParentBrush(hwnd, hdc));
  if (st.icon)
    DrawIcon(hdc, 0, 0, st.icon);
}

// Windows 3.1 colours of the rectangles and frames: black is the window
// frame colour, grey the desktop's, white the window background.
int RectColorIndex(DWORD style) {
  switch (style & 0x0F) {
  case SS_BLACKRECT:
  case SS_BLACKFRAME:
    return COLOR_WINDOWFRAME;
  case SS_GRAYRECT:
  case SS_GRAYFRAME:
    return COLOR_BACKGROUND;
  default:
    return COLOR_WINDOW;
  }
}

void PaintRect(const Static &, HWND hwnd, HDC hdc, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = CreateSolidBrush(GetSysColor(RectColorIndex(style)));
  FillRect(hdc, &rc, brush);
  DeleteObject(brush);
}

void PaintFrame(const Static &, HWND hwnd, HDC hdc, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = CreateSolidBrush(GetSysColor(RectColorIndex(style)));
  FrameRect(hdc, &rc, brush);
  DeleteObject(brush);
}

} // namespace
