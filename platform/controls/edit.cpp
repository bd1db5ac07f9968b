// edit.cpp - the EDIT control, single line.
//
// Not done: ES_MULTILINE (such a box behaves as a single line), undo,
// ES_PASSWORD masking, ES_CENTER and ES_RIGHT alignment.
//
// Text is UTF-8; WM_CHAR brings a Unicode code point in wParam and the
// caret moves by whole code points. Offsets in EM_GETSEL / EM_SETSEL are
// byte offsets, which for ASCII text are the character positions of
// Windows. The selection is an anchor and an active end (the caret).
#include "controls.h"
#include "utf8.h"
#include "win16.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace win16::controls;
using win16::utf8::CodePointStart;
using win16::utf8::NextCodePoint;
using win16::utf8::PrevCodePoint;

namespace {

// Windows 3.1's default limit of a single-line box.
const size_t kDefaultLimit = 30000;
// Pixels between the box's edge and its text.
const int kMargin = 2;

struct Edit {
  std::string text;
  size_t anchor = 0, caret = 0;
  size_t limit   = kDefaultLimit;
  HFONT font     = 0;
  int xOffset    = 0; // pixels scrolled out at the left
  int lineHeight = 0;
  bool focus     = false;
  bool tracking  = false; // mouse selection in progress
  bool modified  = false;
  DWORD style    = 0;
};

StateTable<Edit> g_edits;

Edit *GetEdit(HWND hwnd) {
  return g_edits.Find(hwnd);
}

size_t SelMin(const Edit &e) {
  return std::min(e.anchor, e.caret);
}
size_t SelMax(const Edit &e) {
  return std::max(e.anchor, e.caret);
}

// ------------------------------------------------------------ measuring

// x of every code point boundary of the text, from the text's start; the
// pair (offset, x) list ends with the text's end.
struct Layout {
  std::vector<size_t> offsets;
  std::vector<int> xs;
};

Layout Measure(HWND hwnd, const Edit &e) {
  Layout l;
  HDC hdc     = GetDC(hwnd);
  HGDIOBJ old = hdc ? SelectObject(hdc, ControlFont(e.font)) : 0;
  int x       = 0;
  size_t pos  = 0;
  l.offsets.push_back(0);
  l.xs.push_back(0);
  while (pos < e.text.size()) {
    size_t next = NextCodePoint(e.text, pos);
    int w       = 8;
    if (hdc)
      w = LOWORD(GetTextExtent(hdc, e.text.data() + pos, (int)(next - pos)));
    x += w;
    l.offsets.push_back(next);
    l.xs.push_back(x);
    pos = next;
  }
  if (hdc) {
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
  }
  return l;
}

int XOf(const Layout &l, size_t offset) {
  auto it = std::lower_bound(l.offsets.begin(), l.offsets.end(), offset);
  if (it == l.offsets.end())
    return l.xs.back();
  return l.xs[it - l.offsets.begin()];
}

// The boundary nearest to a text x.
size_t OffsetAt(const Layout &l, int x) {
  for (size_t i = 0; i + 1 < l.xs.size(); ++i)
    if (x < (l.xs[i] + l.xs[i + 1]) / 2)
      return l.offsets[i];
  return l.offsets.back();
}

int TextWidth(const RECT &rc) {
  return rc.right - rc.left - 2 * kMargin;
}

// Scrolls so that the caret is inside the box; Windows 3.1 jumps by a
// third of the box's width rather than a character at a time.
void ScrollToCaret(HWND hwnd, Edit &e) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int width = std::max(1, TextWidth(rc));
  Layout l  = Measure(hwnd, e);
  int cx    = XOf(l, e.caret);
  int total = l.xs.back();
  if (cx < e.xOffset)
    e.xOffset = std::max(0, cx - width / 3);
  else if (cx > e.xOffset + width - 1)
    e.xOffset = cx - width + width / 3;
  // No empty space at the right while text is scrolled out at the left.
  if (e.xOffset > 0 && total - e.xOffset < width - 1)
    e.xOffset = std::max(0, total - width + 1);
  if (e.xOffset < 0)
    e.xOffset = 0;
}

void PlaceCaret(HWND hwnd, Edit &e) {
  if (!e.focus)
    return;
  Layout l = Measure(hwnd, e);
  SetCaretPos(kMargin + XOf(l, e.caret) - e.xOffset, 1);
}

void Changed(HWND hwnd, Edit &e) {
  ScrollToCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(hwnd, e);
}

// Selection changes without a change of text.
void Moved(HWND hwnd, Edit &e) {
  ScrollToCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
  PlaceCaret(hwnd, e);
}

// ------------------------------------------------------------- editing

char ApplyCase(const Edit &e, char c) {
  if ((e.style & ES_UPPERCASE) && c >= 'a' && c <= 'z')
    return c - 32;
  if ((e.style & ES_LOWERCASE) && c >= 'A' && c <= 'Z')
    return c + 32;
  return c;
}

// Replaces the selection with s (cut at the limit and, without
// ES_AUTOHSCROLL, at the box's width); returns false when nothing fit.
bool ReplaceSelection(HWND hwnd, Edit &e, std::string s, bool notify) {
  // One line only: a pasted line break ends the text, as on Windows.
  size_t eol = s.find_first_of("\r\n");
  if (eol != std::string::npos)
    s.resize(eol);
  for (char &c : s)
    c = ApplyCase(e, c);
  size_t lo = SelMin(e), hi = SelMax(e);
  size_t room = e.limit > e.text.size() - (hi - lo)
                    ? e.limit - (e.text.size() - (hi - lo))
                    : 0;
  bool cut    = false;
  if (s.size() > room) {
    s.resize(CodePointStart(s, room));
    cut = true;
  }
  std::string before = e.text;
  e.text.replace(lo, hi - lo, s);
  e.anchor = e.caret = lo + s.size();
  if (!(e.style & ES_AUTOHSCROLL)) {
    // Without scrolling, what does not fit the box is refused.
    RECT rc;
    GetClientRect(hwnd, &rc);
    while (e.caret > lo) {
      Layout l = Measure(hwnd, e);
      if (l.xs.back() <= TextWidth(rc))
        break;
      size_t back = PrevCodePoint(e.text, e.caret);
      e.text.erase(back, e.caret - back);
      e.anchor = e.caret = back;
      cut                = true;
    }
  }
  if (cut) {
    MessageBeep(0);
    if (notify)
      NotifyParent(hwnd, EN_MAXTEXT);
  }
  if (e.text == before) {
    Moved(hwnd, e);
    return !s.empty();
  }
  e.modified = true;
  if (notify)
    NotifyParent(hwnd, EN_UPDATE);
  Changed(hwnd, e);
  if (notify)
    NotifyParent(hwnd, EN_CHANGE);
  return true;
}

void SetText(HWND hwnd, Edit &e, const char *s) {
  e.text.clear();
  e.anchor = e.caret = 0;
  std::string t      = s ? s : "";
  size_t eol         = t.find_first_of("\r\n");
  if (eol != std::string::npos)
    t.resize(eol);
  // The caller's text is taken whole, even past the typing limit, as
  // Windows does.
  e.text     = t;
  e.xOffset  = 0;
  e.modified = false;
  Changed(hwnd, e);
}

bool CopySelection(HWND hwnd, const Edit &e) {
  if (SelMin(e) == SelMax(e))
    return false;
  std::string s = e.text.substr(SelMin(e), SelMax(e) - SelMin(e));
  HGLOBAL h     = GlobalAlloc(GMEM_MOVEABLE, (DWORD)s.size() + 1);
  if (!h)
    return false;
  char *p = (char *)GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return false;
  }
  std::copy(s.begin(), s.end(), p);
  p[s.size()] = '\0';
  GlobalUnlock(h);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(h);
    return false;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, h))
    GlobalFree(h);
  CloseClipboard();
  return true;
}

void Paste(HWND hwnd, Edit &e) {
  if (!OpenClipboard(hwnd))
    return;
  std::string s;
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    const char *p = (const char *)GlobalLock(h);
    if (p) {
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  if (!s.empty() && !(e.style & ES_READONLY))
    ReplaceSelection(hwnd, e, s, true);
}

bool IsWordChar(char c) {
  return (unsigned char)c >= 0x80 || (c >= '0' && c <= '9') ||
         (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

size_t WordLeft(const std::string &s, size_t pos) {
  while (pos > 0 && !IsWordChar(s[pos - 1]))
    --pos;
  while (pos > 0 && IsWordChar(s[pos - 1]))
    --pos;
  return pos;
}

size_t WordRight(const std::string &s, size_t pos) {
  while (pos < s.size() && IsWordChar(s[pos]))
    ++pos;
  while (pos < s.size() && !IsWordChar(s[pos]))
    ++pos;
  return pos;
}

// Moves the caret; with Shift the anchor stays, so the selection grows.
void MoveTo(HWND hwnd, Edit &e, size_t pos, bool extend) {
  e.caret = pos;
  if (!extend)
    e.anchor = pos;
  Moved(hwnd, e);
}

void KeyDown(HWND hwnd, Edit &e, WPARAM vk) {
  bool shift = ShiftDown(), ctrl = CtrlDown();
  bool ro   = (e.style & ES_READONLY) != 0;
  size_t lo = SelMin(e), hi = SelMax(e);
  switch (vk) {
  case VK_LEFT:
    if (!shift && lo != hi)
      MoveTo(hwnd, e, lo, false);
    else
      MoveTo(hwnd, e,
             ctrl ? WordLeft(e.text, e.caret) : PrevCodePoint(e.text, e.caret),
             shift);
    break;
  case VK_RIGHT:
    if (!shift && lo != hi)
      MoveTo(hwnd, e, hi, false);
    else
      MoveTo(hwnd, e,
             ctrl ? WordRight(e.text, e.caret) : NextCodePoint(e.text, e.caret),
             shift);
    break;
  case VK_HOME:
    MoveTo(hwnd, e, 0, shift);
    break;
  case VK_END:
    MoveTo(hwnd, e, e.text.size(), shift);
    break;
  case VK_DELETE:
    if (ro)
      break;
    if (shift) { // Shift+Del: cut
      if (CopySelection(hwnd, e))
        ReplaceSelection(hwnd, e, "", true);
      break;
    }
    if (lo == hi) {
      if (lo >= e.text.size())
        break;
      e.anchor = lo;
      e.caret  = NextCodePoint(e.text, lo);
    }
    ReplaceSelection(hwnd, e, "", true);
    break;
  case VK_INSERT:
    if (shift && !ro)
      Paste(hwnd, e);
    else if (ctrl)
      CopySelection(hwnd, e);
    break;
  case 'C':
    if (ctrl)
      CopySelection(hwnd, e);
    break;
  case 'X':
    if (ctrl && !ro && CopySelection(hwnd, e))
      ReplaceSelection(hwnd, e, "", true);
    break;
  case 'V':
    if (ctrl && !ro)
      Paste(hwnd, e);
    break;
  default:
    break;
  }
}

void Char(HWND hwnd, Edit &e, WPARAM ch) {
  if (e.style & ES_READONLY)
    return;
  if (ch == VK_BACK) {
    size_t lo = SelMin(e), hi = SelMax(e);
    if (lo == hi) {
      if (lo == 0)
        return;
      e.anchor = PrevCodePoint(e.text, lo);
      e.caret  = lo;
    }
    ReplaceSelection(hwnd, e, "", true);
    return;
  }
  // Control characters (Ctrl+letters, Tab, Enter, Esc) are not text;
  // the clipboard keys are taken at WM_KEYDOWN.
  if (ch < 0x20 || ch == 0x7F)
    return;
  ReplaceSelection(hwnd, e, win16::utf8::Encode(ch), true);
}

// ------------------------------------------------------------- painting

void Paint(HWND hwnd, Edit &e) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc)
    return;
  HideCaret(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(e.font));
  FillControlBackground(hwnd, GetParent(hwnd), hdc, rc, CTLCOLOR_EDIT);
  bool enabled = IsWindowEnabled(hwnd);
  if (!enabled)
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);

  Layout l = Measure(hwnd, e);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int y  = 1;
  int x0 = kMargin - e.xOffset;
  IntersectClipRect(hdc, rc.left + 1, rc.top, rc.right - 1, rc.bottom);
  size_t lo = SelMin(e), hi = SelMax(e);
  bool showSel = lo != hi && (e.focus || (e.style & ES_NOHIDESEL));
  if (!showSel) {
    TextOut(hdc, x0, y, e.text.data(), (int)e.text.size());
  } else {
    TextOut(hdc, x0, y, e.text.data(), (int)lo);
    int sx = x0 + XOf(l, lo), ex = x0 + XOf(l, hi);
    RECT sr;
    SetRect(&sr, sx, y, ex, y + (tm.tmHeight > 0 ? tm.tmHeight : e.lineHeight));
    HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    if (hb) {
      FillRect(hdc, &sr, hb);
      DeleteObject(hb);
    }
    COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(hdc, sx, y, e.text.data() + lo, (int)(hi - lo));
    SetTextColor(hdc, oldText);
    TextOut(hdc, ex, y, e.text.data() + hi, (int)(e.text.size() - hi));
  }
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
  ShowCaret(hwnd);
}

void SetFocusState(HWND hwnd, Edit &e) {
  e.focus = true;
  CreateCaret(hwnd, 0, 1, e.lineHeight);
  PlaceCaret(hwnd, e);
  ShowCaret(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, EN_SETFOCUS);
}

void KillFocusState(HWND hwnd, Edit &e) {
  e.focus = false;
  if (e.tracking) {
    e.tracking = false;
    if (GetCapture() == hwnd)
      ReleaseCapture();
  }
  DestroyCaret();
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, EN_KILLFOCUS);
}

size_t OffsetAtClientX(HWND hwnd, const Edit &e, int x) {
  Layout l = Measure(hwnd, e);
  return OffsetAt(l, x - kMargin + e.xOffset);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT HandleEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto e   = std::make_unique<Edit>();
    auto *cs = (const CREATESTRUCT *)lParam;
    if (cs) {
      e->style = (DWORD)cs->style;
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        e->text = cs->lpszName;
      size_t eol = e->text.find_first_of("\r\n");
      if (eol != std::string::npos)
        e->text.resize(eol);
    }
    g_edits.Put(hwnd, std::move(e));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Edit *pe = GetEdit(hwnd);
  if (!pe)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  Edit &e = *pe;

  switch (msg) {
  case WM_CREATE:
    e.lineHeight = LineHeight(hwnd, e.font);
    return 0;

  case WM_NCDESTROY:
    if (e.focus)
      DestroyCaret();
    g_edits.Remove(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);

  case WM_PAINT:
    Paint(hwnd, e);
    return 0;

  case WM_ERASEBKGND:
    return 1; // WM_PAINT fills the whole box

  case WM_SETFONT:
    e.font       = (HFONT)wParam;
    e.lineHeight = LineHeight(hwnd, e.font);
    if (e.focus) {
      CreateCaret(hwnd, 0, 1, e.lineHeight);
      ShowCaret(hwnd);
    }
    ScrollToCaret(hwnd, e);
    PlaceCaret(hwnd, e);
    if (LOWORD(lParam))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  case WM_GETFONT:
    return e.font;

  case WM_SETTEXT:
    SetText(hwnd, e, (const char *)lParam);
    // Windows 3.1 tells the parent of a WM_SETTEXT change as well.
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
    return TRUE;

  case WM_GETTEXT: {
    if (wParam == 0 || !lParam)
      return 0;
    char *out = (char *)lParam;
    size_t n  = std::min<size_t>(e.text.size(), (size_t)wParam - 1);
    n         = CodePointStart(e.text, n);
    std::copy(e.text.begin(), e.text.begin() + n, out);
    out[n] = '\0';
    return (LRESULT)n;
  }

  case WM_GETTEXTLENGTH:
    return (LRESULT)e.text.size();

  case WM_GETDLGCODE:
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;

  case EM_GETSEL:
    return MAKELRESULT(std::min<size_t>(SelMin(e), 0xFFFF),
                       std::min<size_t>(SelMax(e), 0xFFFF));

  case EM_SETSEL: {
    // lParam: MAKELONG(start, end); an end of -1 is the end of the text,
    // and a start of -1 takes the selection away.
    int start = (int16_t)LOWORD(lParam), end = (int16_t)HIWORD(lParam);
    size_t len = e.text.size();
    if (start == -1) {
      e.anchor = e.caret = e.caret;
    } else {
      size_t s = std::min<size_t>((WORD)start, len);
      size_t t = end == -1 ? len : std::min<size_t>((WORD)end, len);
      e.anchor = CodePointStart(e.text, s);
      e.caret  = CodePointStart(e.text, t);
    }
    Moved(hwnd, e);
    return TRUE;
  }

  case EM_REPLACESEL:
    ReplaceSelection(hwnd, e, lParam ? (const char *)lParam : "", true);
    return 0;

  case EM_LIMITTEXT:
    e.limit = wParam ? (size_t)wParam : 0xFFFF;
    return 0;

  case EM_GETMODIFY:
    return e.modified;

  case EM_SETMODIFY:
    e.modified = wParam != 0;
    return 0;

  case EM_CANUNDO:
    return FALSE;

  case EM_GETRECT: {
    if (!lParam)
      return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -kMargin, 0);
    *(RECT *)lParam = rc;
    return 0;
  }

  case WM_CUT:
    if (!(e.style & ES_READONLY) && CopySelection(hwnd, e))
      ReplaceSelection(hwnd, e, "", true);
    return 0;

  case WM_COPY:
    CopySelection(hwnd, e);
    return 0;

  case WM_PASTE:
    Paste(hwnd, e);
    return 0;

  case WM_CLEAR:
    if (!(e.style & ES_READONLY) && SelMin(e) != SelMax(e))
      ReplaceSelection(hwnd, e, "", true);
    return 0;

  case WM_KEYDOWN:
    KeyDown(hwnd, e, wParam);
    return 0;

  case WM_CHAR:
    Char(hwnd, e, wParam);
    return 0;

  case WM_SETFOCUS:
    SetFocusState(hwnd, e);
    return 0;

  case WM_KILLFOCUS:
    KillFocusState(hwnd, e);
    return 0;

  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(LoadCursor(0, IDC_IBEAM));
      return TRUE;
    }
    break;

  case WM_LBUTTONDOWN: {
    if (!e.focus)
      SetFocus(hwnd);
    if (!e.focus)
      return 0; // the parent kept the focus elsewhere
    POINT pt   = PointFromLParam(lParam);
    size_t pos = OffsetAtClientX(hwnd, e, pt.x);
    MoveTo(hwnd, e, pos, (wParam & MK_SHIFT) != 0);
    e.tracking = true;
    SetCapture(hwnd);
    return 0;
  }

  case WM_MOUSEMOVE: {
    if (!e.tracking)
      return 0;
    POINT pt   = PointFromLParam(lParam);
    size_t pos = OffsetAtClientX(hwnd, e, pt.x);
    if (pos != e.caret)
      MoveTo(hwnd, e, pos, true);
    return 0;
  }

  case WM_LBUTTONUP:
    if (e.tracking) {
      e.tracking = false;
      if (GetCapture() == hwnd)
        ReleaseCapture();
    }
    return 0;

  case WM_LBUTTONDBLCLK: {
    // Selects the word under the mouse.
    POINT pt   = PointFromLParam(lParam);
    size_t pos = OffsetAtClientX(hwnd, e, pt.x);
    size_t lo = pos, hi = pos;
    while (lo > 0 && IsWordChar(e.text[lo - 1]))
      --lo;
    while (hi < e.text.size() && IsWordChar(e.text[hi]))
      ++hi;
    e.anchor = lo;
    e.caret  = hi;
    Moved(hwnd, e);
    return 0;
  }

  case WM_SIZE:
    ScrollToCaret(hwnd, e);
    PlaceCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  default:
    break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleEdit(hwnd, msg, wParam, lParam);
  } catch (const std::bad_alloc &) {
    Edit *e = GetEdit(hwnd);
    if (e)
      NotifyParent(hwnd, EN_ERRSPACE);
    return msg == WM_NCCREATE ? FALSE : 0;
  }
}

struct EditClass {
  EditClass() {
    RegisterSystemClass("EDIT", EditProc, CS_DBLCLKS | CS_GLOBALCLASS, 0,
                        IDC_IBEAM);
  }
} g_editClass;

} // namespace
