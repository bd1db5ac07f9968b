// button.cpp - the BUTTON control: push buttons, check boxes, radio
// buttons and group boxes, in the Windows 3.1 look.
//
// Not implemented: BS_OWNERDRAW (WM_DRAWITEM; painted as a push button),
// BS_USERBUTTON's BN_PAINT / BN_HILITE notifications, BN_DOUBLECLICKED.
// Known difference: BM_SETCHECK leaves WS_TABSTOP of radio buttons alone.
#include "dialog/dlgpriv.h"
#include "user/user.h"
#include "user/wndstate.h"

#include <string>

using win16::NotifyParent;
using win16::RegisterSystemClass;
using win16::dlg::ButtonType;

namespace {

// The state of one button.
struct Button {
  // Two kinds of state share this word: the check mark in the low two bits, read as a number from
  // 0 to 2, and single flags above it. Code that changes one must keep the others, hence the
  // masking at each write.
  WORD bits  = 0; // the bits below
  // Borrowed from the sender of WM_SETFONT: no code here deletes it.
  HFONT font = 0; // from WM_SETFONT, 0 for the system font
};

// The check mark, pushed and focus bits are what BM_GETSTATE reports. The tracking and space bar
// flags are private to this control and are masked out of its answer.
constexpr WORD kCheckMask = 0x0003; // BST_CHECKED, BST_INDETERMINATE
constexpr WORD kPushed    = BST_PUSHED;
constexpr WORD kFocus     = BST_FOCUS;
constexpr WORD kTracking  = 0x0010; // the mouse button went down on us
constexpr WORD kSpaceDown = 0x0020; // the space bar went down on us

// Declared ahead because the table below needs their addresses before the definitions at the end
// of the file.
void PaintPush(HWND hwnd, HDC hdc, DWORD style, WORD state);
void PaintCheck(HWND hwnd, HDC hdc, DWORD style, WORD state);
void PaintRadio(HWND hwnd, HDC hdc, DWORD style, WORD state);
void PaintGroup(HWND hwnd, HDC hdc, DWORD style, WORD state);

using PaintFunc = void (*)(HWND, HDC, DWORD, WORD);

// From the button type in the style's low four bits to its paint function.
const PaintFunc kPaint[16] = {
    PaintPush,  // BS_PUSHBUTTON
    PaintPush,  // BS_DEFPUSHBUTTON
    PaintCheck, // BS_CHECKBOX
    PaintCheck, // BS_AUTOCHECKBOX
    PaintRadio, // BS_RADIOBUTTON
    PaintCheck, // BS_3STATE
    PaintCheck, // BS_AUTO3STATE
    PaintGroup, // BS_GROUPBOX
    PaintPush,  // BS_USERBUTTON
    PaintRadio, // BS_AUTORADIOBUTTON
    PaintPush,  // 0x0A
    PaintPush,  // BS_OWNERDRAW, not implemented
    PaintPush,  PaintPush, PaintPush, PaintPush,
};

// The type is read from the window's style at each use and not kept in Button, because BM_SETSTYLE
// can change it while the button lives.
UINT TypeOf(HWND hwnd) {
  return ButtonType((DWORD)GetWindowLong(hwnd, GWL_STYLE));
}

bool IsRadio(UINT type) {
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
// The types that carry a mark. BM_SETCHECK does nothing for the rest.
bool IsCheckable(UINT type) {
  return IsRadio(type) || type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
         type == BS_3STATE || type == BS_AUTO3STATE;
}

// Repaints at once, so that a press shows even while the program is busy.
void Redraw(HWND hwnd) {
  // No erase is asked for, as WM_ERASEBKGND paints nothing here anyway.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

// Changes the pressed look and nothing else: no click is sent and the tracking flags stay.
// Returning early on an unchanged state keeps mouse moves inside a held button from repainting it
// each time.
void SetPushed(Button &b, HWND hwnd, bool pushed) {
  if (((b.bits & kPushed) != 0) == pushed)
    return;
  b.bits = pushed ? (WORD)(b.bits | kPushed) : (WORD)(b.bits & ~kPushed);
  Redraw(hwnd);
}

// Expects a check of 0, 1 or 2, which HandleSetCheck and Click see to. The parent is not told.
void SetCheck(Button &b, HWND hwnd, WORD check) {
  if ((b.bits & kCheckMask) == check)
    return;
  b.bits = (WORD)((b.bits & ~kCheckMask) | (check & kCheckMask));
  Redraw(hwnd);
}

// An automatic radio button unchecks the other automatic ones of its
// group (from the WS_GROUP control before it to the next one).
void UncheckGroup(HWND hwnd) {
  // With controls A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, then forward
  // over A, B and C, and stops at D. A and B are unchecked. If no control before has WS_GROUP, the
  // walk starts at the first sibling.
  HWND first = hwnd;
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev)
      break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The first control usually has WS_GROUP itself, so it must not end the loop.
    if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP))
      break;
    // The other buttons keep their own state, so they are reached by message. BM_SETCHECK sends no
    // BN_CLICKED, so the parent hears of the chosen button alone. Other control types in the group
    // are passed over.
    if (h != hwnd && TypeOf(h) == BS_AUTORADIOBUTTON)
      SendMessage(h, BM_SETCHECK, 0, 0);
  }
}

// What a completed click does: automatic types change their mark, and
// the parent hears BN_CLICKED.
void Click(Button &b, HWND hwnd) {
  switch (TypeOf(hwnd)) {
  case BS_AUTOCHECKBOX:
    SetCheck(b, hwnd, (b.bits & kCheckMask) ? 0 : 1);
    break;
  case BS_AUTO3STATE:
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    SetCheck(b, hwnd, (WORD)(((b.bits & kCheckMask) + 1) % 3));
    break;
  case BS_AUTORADIOBUTTON:
    SetCheck(b, hwnd, 1);
    UncheckGroup(hwnd);
    break;
  }
  // Last, so that a parent asking for BM_GETCHECK in its handler gets the new mark. The handler
  // may do anything, even destroy the button, so the callers touch neither the state nor the
  // window after Click.
  NotifyParent(hwnd, BN_CLICKED);
}

// The answer to WM_GETDLGCODE, from which a dialog learns how to treat the control, such as which
// button is the default one. The check boxes and the unnamed types fall to the plain DLGC_BUTTON.
LRESULT DlgCode(UINT type) {
  switch (type) {
  case BS_PUSHBUTTON:
  case BS_USERBUTTON:
  case BS_OWNERDRAW:
    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  case BS_DEFPUSHBUTTON:
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON:
    return DLGC_BUTTON | DLGC_RADIOBUTTON;
  case BS_GROUPBOX:
    return DLGC_STATIC;
  default:
    return DLGC_BUTTON;
  }
}

// ------------------------------------------------------------ messages

void Paint(const Button &b, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc     = BeginPaint(hwnd, &ps);
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // Selected before the paint function runs, because that measures text as well as drawing it.
  // Without a font of its own the button leaves the DC's font in place and there is nothing to
  // restore.
  HGDIOBJ old = b.font ? SelectObject(hdc, b.font) : 0;
  kPaint[ButtonType(style)](hwnd, hdc, style, b.bits);
  if (old)
    SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

bool InClient(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The coordinates are signed: while the mouse is captured it can be left of or above the button.
  // A low word of 0xFFFB must read as -5, not as 65531.
  POINT pt{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  return PtInRect(&rc, pt) != 0;
}

LRESULT HandleLButtonDown(Button &b, HWND hwnd) {
  if (TypeOf(hwnd) == BS_GROUPBOX)
    return 0;
  // The capture must come before SetFocus. HandleSetFocus takes a missing capture to mean that the
  // focus came by keyboard or program, and would click an unchecked radio button already on the
  // press.
  SetCapture(hwnd);
  b.bits = (WORD)(b.bits | kTracking);
  if (GetFocus() != hwnd)
    SetFocus(hwnd);
  SetPushed(b, hwnd, true);
  return 0;
}

LRESULT HandleMouseMove(Button &b, HWND hwnd, LPARAM lParam) {
  // Moves count only after a press that began on this button. Dragging out raises it and dragging
  // back in presses it again.
  if (b.bits & kTracking)
    SetPushed(b, hwnd, InClient(hwnd, lParam));
  return 0;
}

LRESULT HandleLButtonUp(Button &b, HWND hwnd, LPARAM lParam) {
  if (!(b.bits & kTracking))
    return 0;
  b.bits = (WORD)(b.bits & ~kTracking);
  if (GetCapture() == hwnd)
    ReleaseCapture();
  // The point of release decides: letting go outside gives up the click.
  bool inside = InClient(hwnd, lParam);
  // Raised before Click, so that the button does not look stuck while the parent's handler runs.
  SetPushed(b, hwnd, false);
  if (inside)
    Click(b, hwnd);
  return 0;
}

// Drops a press by mouse or space bar without a click. With both flags gone, the release that
// follows finds nothing to finish.
LRESULT HandleCancelMode(Button &b, HWND hwnd) {
  b.bits = (WORD)(b.bits & ~(kTracking | kSpaceDown));
  if (GetCapture() == hwnd)
    ReleaseCapture();
  SetPushed(b, hwnd, false);
  return 0;
}

// The space bar: true when it was the button's.
bool HandleSpaceDown(Button &b, HWND hwnd) {
  // A held key repeats WM_KEYDOWN. The repeats return false and go on to DefWindowProc, so one
  // press is counted once.
  if (TypeOf(hwnd) == BS_GROUPBOX || (b.bits & kSpaceDown))
    return false;
  b.bits = (WORD)(b.bits | kSpaceDown);
  SetPushed(b, hwnd, true);
  return true;
}

bool HandleSpaceUp(Button &b, HWND hwnd) {
  WORD state = b.bits;
  if (!(state & kSpaceDown))
    return false;
  b.bits         = (WORD)(state & ~kSpaceDown);
  // Taken before SetPushed clears the bit. If something raised the button while the space bar was
  // down, such as BM_SETSTATE with 0, the release makes no click.
  bool wasPushed = (state & kPushed) != 0;
  SetPushed(b, hwnd, false);
  if (wasPushed)
    Click(b, hwnd);
  return true;
}

LRESULT HandleClick(Button &b, HWND hwnd) {
  if (!IsWindowEnabled(hwnd) || TypeOf(hwnd) == BS_GROUPBOX)
    return 0;
  // Each change repaints at once, so the button is seen to go down and up before the click is
  // handled.
  SetPushed(b, hwnd, true);
  SetPushed(b, hwnd, false);
  Click(b, hwnd);
  return 0;
}

LRESULT HandleSetFocus(Button &b, HWND hwnd, HWND losing) {
  b.bits = (WORD)(b.bits | kFocus);
  Redraw(hwnd);
  // The control that loses the focus goes first and the one that gains it second, the same order
  // as in HandleKillFocus.
  if (HWND dlg = win16::dlg::DialogOfControl(hwnd))
    win16::dlg::CheckDefPushButton(dlg, losing, hwnd);
  // An unchecked radio button that gets the focus other than by a
  // press of the mouse (which captures it first) is chosen, as in
  // Windows: the arrows then choose within the group.
  if (IsRadio(TypeOf(hwnd)) && GetCapture() != hwnd && !(b.bits & kCheckMask) &&
      IsWindow(hwnd))
    Click(b, hwnd);
  return 0;
}

LRESULT HandleKillFocus(Button &b, HWND hwnd, HWND gaining) {
  WORD state = b.bits;
  // An unfinished press is given up with the focus. The old bits stay in `state`, since the
  // capture test below still needs the tracking flag.
  b.bits     = (WORD)(state & ~(kFocus | kTracking | kSpaceDown));
  if ((state & kTracking) && GetCapture() == hwnd)
    ReleaseCapture();
  // Cleared directly and not through SetPushed, so that one Redraw shows both the lost focus and
  // the raised button.
  b.bits = (WORD)(b.bits & ~kPushed);
  Redraw(hwnd);
  if (HWND dlg = win16::dlg::DialogOfControl(hwnd))
    win16::dlg::CheckDefPushButton(dlg, hwnd, gaining);
  return 0;
}

LRESULT HandleSetCheck(Button &b, HWND hwnd, WPARAM wParam) {
  UINT type = TypeOf(hwnd);
  if (!IsCheckable(type))
    return 0;
  WORD check = (WORD)wParam;
  // Out-of-range values become a plain check: 5 gives 1 for every type, and 2 gives 1 except for
  // the three-state types, which keep it as indeterminate.
  if (check > 2 || (check == 2 && type != BS_3STATE && type != BS_AUTO3STATE))
    check = 1;
  SetCheck(b, hwnd, check);
  return 0;
}

LRESULT HandleSetStyle(HWND hwnd, WPARAM type, bool redraw) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // Replaces the type alone: style 0x50010000 with type 1 becomes 0x50010001. Flags such as
  // BS_LEFTTEXT lie above these four bits and cannot be changed this way.
  DWORD next  = (style & ~(DWORD)0x0F) | (type & 0x0F);
  if (next != style) {
    SetWindowLong(hwnd, GWL_STYLE, (LONG)next);
    if (redraw)
      Redraw(hwnd);
  }
  return 0;
}

// ----------------------------------------------------- the procedure

LRESULT HandleButton(Button &b, HWND hwnd, UINT msg, WPARAM wParam,
                     LPARAM lParam) {
  switch (msg) {
  case WM_CREATE:
    b.bits = 0;
    return 0;
  case WM_ERASEBKGND:
    return 1; // the paint covers the whole button
  case WM_PAINT:
    Paint(b, hwnd);
    return 0;
  case WM_LBUTTONDOWN:
  // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message. Treating
  // it as a press lets fast clicking count every click.
  case WM_LBUTTONDBLCLK:
    return HandleLButtonDown(b, hwnd);
  case WM_MOUSEMOVE:
    return HandleMouseMove(b, hwnd, lParam);
  case WM_LBUTTONUP:
    return HandleLButtonUp(b, hwnd, lParam);
  case WM_CANCELMODE:
    return HandleCancelMode(b, hwnd);
  case WM_KEYDOWN:
    if (wParam == VK_SPACE && HandleSpaceDown(b, hwnd))
      return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  case WM_KEYUP:
    if (wParam == VK_SPACE && HandleSpaceUp(b, hwnd))
      return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  case WIN16_BM_CLICK:
    return HandleClick(b, hwnd);
  case WM_SETFOCUS:
    return HandleSetFocus(b, hwnd, (HWND)wParam);
  case WM_KILLFOCUS:
    return HandleKillFocus(b, hwnd, (HWND)wParam);
  case WM_ENABLE:
    Redraw(hwnd);
    return 0;
  case WM_SETTEXT: {
    // DefWindowProc must store the text first, because the repaint reads it back.
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    Redraw(hwnd);
    return r;
  }
  case WM_SETFONT:
    b.font = (HFONT)wParam;
    if (LOWORD(lParam))
      Redraw(hwnd);
    return 0;
  case WM_GETFONT:
    return b.font;
  case WM_GETDLGCODE:
    return DlgCode(TypeOf(hwnd));
  case WM_NCHITTEST:
    // The mouse goes through to the controls that the box surrounds.
    if (TypeOf(hwnd) == BS_GROUPBOX)
      return HTTRANSPARENT; // as a static
    return DefWindowProc(hwnd, msg, wParam, lParam);
  case BM_GETCHECK:
    return b.bits & kCheckMask;
  case BM_SETCHECK:
    return HandleSetCheck(b, hwnd, wParam);
  case BM_GETSTATE:
    return b.bits & (kCheckMask | kPushed | kFocus);
  case BM_SETSTATE:
    SetPushed(b, hwnd, wParam != 0);
    return 0;
  case BM_SETSTYLE:
    return HandleSetStyle(hwnd, wParam, LOWORD(lParam) != 0);
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A button has no way to tell its parent that memory ran out: the message
// gets 0.
win16::StateClass<Button> g_buttonClass = {
    win16::CreateState<Button>, HandleButton, nullptr, nullptr, 0, {}};

// The constructor of the one global object registers the class during static initialization. It
// stands after g_buttonClass, which its procedure uses.
struct RegisterButtonClass {
  RegisterButtonClass() {
    RegisterSystemClass("BUTTON", win16::StateProc<Button, g_buttonClass>,
                        CS_DBLCLKS);
  }
} g_registerButtonClass;

// ------------------------------------------------------------ painting

// Solid brushes of the system colours for one paint.
struct Brushes {
  HBRUSH face, shadow, highlight, frame, window;
  Brushes()
      : face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))),
        shadow(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW))),
        highlight(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT))),
        frame(CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME))),
        window(CreateSolidBrush(GetSysColor(COLOR_WINDOW))) {}
  // The brushes belong to this object and must not be used after the paint function returns.
  // Copying is forbidden because two copies would delete the same handles.
  ~Brushes() {
    for (HBRUSH b : {face, shadow, highlight, frame, window})
      if (b)
        DeleteObject(b);
  }
  Brushes(const Brushes &)            = delete;
  Brushes &operator=(const Brushes &) = delete;
};

// Right and bottom are exclusive. Empty areas are skipped, so the callers' sums may cross over on
// tiny buttons: 3 pixels wide with a border of 2 gives 2 to 1.
void Fill(HDC hdc, int left, int top, int right, int bottom, HBRUSH brush) {
  if (right <= left || bottom <= top)
    return;
  RECT rc;
  SetRect(&rc, left, top, right, bottom);
  FillRect(hdc, &rc, brush);
}

// WM_CTLCOLOR also lets the parent set the text and background colours in the DC, so this must run
// before any text is drawn. The brush stays the parent's or the system's and is not deleted here.
HBRUSH ParentBrush(HWND hwnd, HDC hdc) {
  HWND parent  = GetParent(hwnd);
  HBRUSH brush = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, hdc,
                                              MAKELPARAM(hwnd, CTLCOLOR_BTN))
                        : 0;
  return brush ? brush : (HBRUSH)GetStockObject(WHITE_BRUSH);
}

// The rectangle that text drawn with `format` into `area` covers.
RECT TextRect(HDC hdc, const std::string &text, const RECT &area, UINT format) {
  // Measures with the alignment flags removed, then does the centring itself: a text 40 wide in an
  // area from 0 to 100 starts at 30.
  RECT calc = area;
  DrawText(hdc, text.c_str(), (int)text.size(), &calc,
           (format & ~(UINT)(DT_CENTER | DT_VCENTER | DT_RIGHT)) | DT_CALCRECT);
  int w = calc.right - calc.left, h = calc.bottom - calc.top;
  RECT rc;
  int left = area.left;
  if (format & DT_CENTER)
    left = area.left + (area.right - area.left - w) / 2;
  int top = area.top;
  if (format & DT_VCENTER)
    top = area.top + (area.bottom - area.top - h) / 2;
  SetRect(&rc, left, top, left + w, top + h);
  return rc;
}

void PaintPush(HWND hwnd, HDC hdc, DWORD style, WORD state) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = rc.right, h = rc.bottom;
  Brushes br;
  // The four corner pixels show what the parent paints behind buttons.
  FillRect(hdc, &rc, ParentBrush(hwnd, hdc));
  bool isDefault = ButtonType(style) == BS_DEFPUSHBUTTON;
  bool pushed    = (state & kPushed) != 0;

  // Black outline without its corners; the default button's is thicker.
  Fill(hdc, 1, 0, w - 1, 1, br.frame);
  Fill(hdc, 1, h - 1, w - 1, h, br.frame);
  Fill(hdc, 0, 1, 1, h - 1, br.frame);
  Fill(hdc, w - 1, 1, w, h - 1, br.frame);
  // The width of the black outline, 1 or 2. The bevel, the face and the text area are all measured
  // from it.
  int b = 1;
  if (isDefault) {
    Fill(hdc, 1, 1, w - 1, 2, br.frame);
    Fill(hdc, 1, h - 2, w - 1, h - 1, br.frame);
    Fill(hdc, 1, 1, 2, h - 1, br.frame);
    Fill(hdc, w - 2, 1, w - 1, h - 1, br.frame);
    b = 2;
  }
  Fill(hdc, b, b, w - b, h - b, br.face);
  if (pushed) {
    // Pressed: the bevel is gone, a thin shadow lines the top and left.
    Fill(hdc, b, b, w - b, b + 1, br.shadow);
    Fill(hdc, b, b, b + 1, h - b, br.shadow);
  } else {
    // The highlight stops one pixel short, leaving the far corners to the shadow.
    Fill(hdc, b, b, w - b - 1, b + 1, br.highlight);
    Fill(hdc, b, b, b + 1, h - b - 1, br.highlight);
    Fill(hdc, b, h - b - 1, w - b, h - b, br.shadow);
    // The inner shadow line starts one pixel later, which slants the corner. For 60 by 20 with b =
    // 1, row 18 is dark from x = 1 and row 17 from x = 2.
    Fill(hdc, b + 1, h - b - 2, w - b, h - b - 1, br.shadow);
    Fill(hdc, w - b - 1, b, w - b, h - b, br.shadow);
    Fill(hdc, w - b - 2, b + 1, w - b - 1, h - b, br.shadow);
  }

  std::string text = win16::user::WindowText(hwnd);
  RECT area;
  SetRect(&area, b, b, w - b, h - b);
  if (pushed)
    OffsetRect(&area, 1, 1);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  SetBkMode(hdc, TRANSPARENT);
  if (!text.empty()) {
    if (IsWindowEnabled(hwnd)) {
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      DrawText(hdc, text.c_str(), (int)text.size(), &area, format);
    } else {
      // Plain grey text; the embossed white shadow came after 3.1.
      SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
      DrawText(hdc, text.c_str(), (int)text.size(), &area, format);
    }
  }
  if ((state & kFocus) && !text.empty()) {
    // The area has already moved by one pixel if the button is pressed, so the focus rectangle
    // moves with the text. It is then clipped to stay off the bevel.
    RECT focus = TextRect(hdc, text, area, format);
    InflateRect(&focus, 2, 1);
    RECT inner;
    SetRect(&inner, b + 2, b + 2, w - b - 2, h - b - 2);
    IntersectRect(&focus, &focus, &inner);
    DrawFocusRect(hdc, &focus);
  }
}

// The box or circle of a check box or radio button, and the text beside.
constexpr int kMarkSize = 12;
constexpr int kTextGap  = 4;

void MarkAndTextAreas(HWND hwnd, DWORD style, RECT *mark, RECT *text) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Centres the mark: a height of 20 puts it at 4. In a width of 100, BS_LEFTTEXT gives the mark
  // 88 to 100 and the text 0 to 84; otherwise the mark takes 0 to 12 and the text starts at 16.
  int top = (rc.bottom - kMarkSize) / 2;
  if (style & BS_LEFTTEXT) {
    SetRect(mark, rc.right - kMarkSize, top, rc.right, top + kMarkSize);
    SetRect(text, 0, 0, rc.right - kMarkSize - kTextGap, rc.bottom);
  } else {
    SetRect(mark, 0, top, kMarkSize, top + kMarkSize);
    SetRect(text, kMarkSize + kTextGap, 0, rc.right, rc.bottom);
  }
}

void PaintLabel(HWND hwnd, HDC hdc, const RECT &area, WORD state) {
  std::string text = win16::user::WindowText(hwnd);
  if (text.empty())
    return;
  // An enabled label keeps the text colour that the parent chose in WM_CTLCOLOR; a disabled one
  // overrides it with grey.
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  if (!IsWindowEnabled(hwnd))
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT rc = area;
  DrawText(hdc, text.c_str(), (int)text.size(), &rc, format);
  if (state & kFocus) {
    RECT focus = TextRect(hdc, text, area, format);
    InflateRect(&focus, 1, 1);
    RECT client;
    GetClientRect(hwnd, &client);
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(hdc, &focus);
  }
}

void PaintCheck(HWND hwnd, HDC hdc, DWORD style, WORD state) {
  RECT client, mark, text;
  GetClientRect(hwnd, &client);
  // Background and text colours come from the parent.
  FillRect(hdc, &client, ParentBrush(hwnd, hdc));
  MarkAndTextAreas(hwnd, style, &mark, &text);
  Brushes br;
  bool enabled = IsWindowEnabled(hwnd) != 0;
  HBRUSH edge  = enabled ? br.frame : br.shadow;
  int l = mark.left, t = mark.top, r = mark.right, b = mark.bottom;
  // The whole square is filled with the edge colour first; the smaller fill below leaves a frame
  // one pixel wide.
  Fill(hdc, l, t, r, b, edge);
  WORD check = state & kCheckMask;
  bool grey  = (state & kPushed) || check == BST_INDETERMINATE;
  Fill(hdc, l + 1, t + 1, r - 1, b - 1, grey ? br.face : br.window);
  if (check) {
    COLORREF ink = check == BST_INDETERMINATE || !enabled
                       ? GetSysColor(COLOR_BTNSHADOW)
                       : GetSysColor(COLOR_WINDOWFRAME);
    // Draws both diagonals of the X inside the frame. With the mark at 0 to 12, row 1 gets x = 1
    // and 10, and row 10 gets x = 10 and 1.
    for (int i = 1; i < kMarkSize - 1; ++i) {
      SetPixel(hdc, l + i, t + i, ink);
      SetPixel(hdc, r - 1 - i, t + i, ink);
    }
  }
  PaintLabel(hwnd, hdc, text, state);
}

// The radio circle, 12 x 12: 'X' the ring, '.' its white inside, 'o' the
// dot of a checked button (inside too).
const char *const kRadio[kMarkSize] = {
    "    XXXX    ", //
    "  XX....XX  ", //
    " X........X ", //
    " X...oo...X ", //
    "X...oooo...X", //
    "X..oooooo..X", //
    "X..oooooo..X", //
    "X...oooo...X", //
    " X...oo...X ", //
    " X........X ", //
    "  XX....XX  ", //
    "    XXXX    ", //
};

void PaintRadio(HWND hwnd, HDC hdc, DWORD style, WORD state) {
  RECT client, mark, text;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, ParentBrush(hwnd, hdc));
  MarkAndTextAreas(hwnd, style, &mark, &text);
  bool enabled  = IsWindowEnabled(hwnd) != 0;
  bool checked  = (state & kCheckMask) != 0;
  COLORREF ring = GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
  COLORREF fill = GetSysColor((state & kPushed) ? COLOR_BTNFACE : COLOR_WINDOW);
  for (int y = 0; y < kMarkSize; ++y)
    for (int x = 0; x < kMarkSize; ++x) {
      char c = kRadio[y][x];
      // Pixels outside the circle keep the parent's background painted above.
      if (c == ' ')
        continue;
      // The dot takes the ring's colour when checked and otherwise melts into the inside.
      COLORREF color = c == 'X' ? ring : (c == 'o' && checked) ? ring : fill;
      SetPixel(hdc, mark.left + x, mark.top + y, color);
    }
  PaintLabel(hwnd, hdc, text, state);
}

void PaintGroup(HWND hwnd, HDC hdc, DWORD, WORD) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = ParentBrush(hwnd, hdc);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  Brushes br;
  RECT frame = rc;
  // Half the text height, so that the top line runs through the middle of the caption: a height of
  // 16 puts it at 8.
  frame.top  = (int16_t)(tm.tmHeight / 2);
  FrameRect(hdc, &frame, br.frame);
  std::string text = win16::user::WindowText(hwnd);
  if (text.empty())
    return;
  RECT area;
  SetRect(&area, 8, 0, rc.right - 8, tm.tmHeight);
  // The order matters: the frame is drawn first, then this strip of the parent's background cuts a
  // gap in its top line, two pixels wider than the text on each side, and the caption goes into
  // the gap. The inside of the box is not painted.
  RECT cover = TextRect(hdc, text, area, DT_LEFT | DT_SINGLELINE);
  InflateRect(&cover, 2, 0);
  FillRect(hdc, &cover, brush);
  if (!IsWindowEnabled(hwnd))
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(hdc, text.c_str(), (int)text.size(), &area, DT_LEFT | DT_SINGLELINE);
}

} // namespace
