// edit.cpp - the EDIT control, single line.
//
// Not done: ES_MULTILINE (such a box behaves as a single line), undo,
// ES_PASSWORD masking, ES_CENTER and ES_RIGHT alignment.
//
// Text is UTF-8; WM_CHAR brings a Unicode code point in wParam and the
// caret moves by whole code points. Offsets in EM_GETSEL / EM_SETSEL are
// byte offsets, which for ASCII text are the character positions of
// Windows. The selection is an anchor and an active end (the caret).
#include "controls/controls.h"
#include "utf8.h"
#include "win16.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// The state of one edit box.
struct Edit {
  // One line without \r or \n: CreateEdit, SetText and ReplaceSelection each cut at the first
  // break before storing.
  std::string text;
  // Byte offsets into text that must lie on code point boundaries. The caret may stand before the
  // anchor; equal values mean that nothing is selected.
  size_t anchor = 0, caret = 0;
  // Counted in bytes. It bounds what ReplaceSelection inserts, not what SetText or the creation
  // text brings.
  size_t limit   = kDefaultLimit;
  HFONT font     = 0;
  int xOffset    = 0; // pixels scrolled out at the left
  // Measured at WM_CREATE and again at WM_SETFONT; it gives the caret its height.
  int lineHeight = 0;
  // True from WM_SETFOCUS to WM_KILLFOCUS, the time in which this box owns the system caret.
  bool focus     = false;
  bool tracking  = false; // mouse selection in progress
  // Set by edits that really alter the text, cleared by SetText; EM_SETMODIFY writes it directly.
  bool modified  = false;
  DWORD style    = 0;
};

// SelMin and SelMax put the two ends in order: anchor 7 and caret 3 give the range 3 to 7, with
// the end exclusive.
size_t SelMin(const Edit &e) {
  return std::min(e.anchor, e.caret);
}
size_t SelMax(const Edit &e) {
  return std::max(e.anchor, e.caret);
}

// ------------------------------------------------------------ the class

// A new window's state, from its CREATESTRUCT.
std::unique_ptr<Edit> CreateEdit(HWND hwnd, const CREATESTRUCT *cs) {
  (void)hwnd;
  auto e = std::make_unique<Edit>();
  if (cs) {
    e->style = (DWORD)cs->style;
    // A window name can be a resource number instead of a pointer, and must not be read as a
    // string then.
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      e->text = cs->lpszName;
    size_t eol = e->text.find_first_of("\r\n");
    if (eol != std::string::npos)
      e->text.resize(eol);
  }
  return e;
}

void EditOutOfMemory(Edit &e, HWND hwnd) {
  (void)e;
  NotifyParent(hwnd, EN_ERRSPACE);
}

// Declared ahead because g_editClass takes the addresses of both functions before they are
// defined.
LRESULT HandleEdit(Edit &e, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DestroyEdit(Edit &e, HWND hwnd);

// Out of memory the parent hears EN_ERRSPACE and the message gets 0.
StateClass<Edit> g_editClass = {CreateEdit,      HandleEdit, DestroyEdit,
                                EditOutOfMemory, 0,          {}};

// ------------------------------------------------------ the procedure

void Paint(Edit &e, HWND hwnd);
LRESULT HandleCreate(Edit &e, HWND hwnd);
LRESULT HandleSetFont(Edit &e, HWND hwnd, HFONT font, bool redraw);
LRESULT HandleSetText(Edit &e, HWND hwnd, const char *text);
LRESULT HandleGetText(Edit &e, size_t size, char *out);
LRESULT HandleSetSel(Edit &e, HWND hwnd, int start, int end);
LRESULT HandleGetRect(HWND hwnd, RECT *out);
LRESULT HandleCut(Edit &e, HWND hwnd);
LRESULT HandleClear(Edit &e, HWND hwnd);
void KeyDown(Edit &e, HWND hwnd, WPARAM vk);
void Char(Edit &e, HWND hwnd, WPARAM ch);
void SetFocusState(Edit &e, HWND hwnd);
void KillFocusState(Edit &e, HWND hwnd);
bool CopySelection(const Edit &e, HWND hwnd);
void Paste(Edit &e, HWND hwnd);
bool ReplaceSelection(Edit &e, HWND hwnd, std::string s, bool notify);
LRESULT HandleLButtonDown(Edit &e, HWND hwnd, WPARAM keys, POINT pt);
LRESULT HandleMouseMove(Edit &e, HWND hwnd, POINT pt);
LRESULT HandleLButtonUp(Edit &e, HWND hwnd);
LRESULT HandleLButtonDblClk(Edit &e, HWND hwnd, POINT pt);
LRESULT HandleSize(Edit &e, HWND hwnd);

// Cases that return have answered the message; those that break, and all unlisted messages, reach
// DefWindowProc at the end.
LRESULT HandleEdit(Edit &e, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_CREATE:
    return HandleCreate(e, hwnd);
  case WM_PAINT:
    Paint(e, hwnd);
    return 0;
  case WM_ERASEBKGND:
    return 1; // WM_PAINT fills the whole box
  case WM_SETFONT:
    return HandleSetFont(e, hwnd, (HFONT)wParam, LOWORD(lParam) != 0);
  case WM_GETFONT:
    return e.font;
  case WM_SETTEXT:
    return HandleSetText(e, hwnd, (const char *)lParam);
  case WM_GETTEXT:
    return HandleGetText(e, (size_t)wParam, (char *)lParam);
  case WM_GETTEXTLENGTH:
    return (LRESULT)e.text.size();
  case WM_GETDLGCODE:
    // Arrows and characters come here rather than to the dialog manager, and DLGC_HASSETSEL tells
    // it that the control understands EM_SETSEL.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  case EM_GETSEL:
    // The two ends share one 32-bit result, so each is held to 16 bits: an offset of 70000 is
    // reported as 65535.
    return MAKELRESULT(std::min<size_t>(SelMin(e), 0xFFFF),
                       std::min<size_t>(SelMax(e), 0xFFFF));
  case EM_SETSEL:
    // The sign extension turns 0xFFFF into the -1 that HandleSetSel tests for.
    return HandleSetSel(e, hwnd, (int16_t)LOWORD(lParam),
                        (int16_t)HIWORD(lParam));
  case EM_REPLACESEL:
    // ReplaceSelection does not look at ES_READONLY. The keyboard, clipboard and WM_CLEAR paths
    // test it before they call, while this message from the program goes through. A null text
    // deletes the selection.
    ReplaceSelection(e, hwnd, lParam ? (const char *)lParam : "", true);
    return 0;
  case EM_LIMITTEXT:
    // Zero asks for the largest limit, 65535 bytes. Text already longer than a new limit is kept.
    e.limit = wParam ? (size_t)wParam : 0xFFFF;
    return 0;
  case EM_GETMODIFY:
    return e.modified;
  case EM_SETMODIFY:
    e.modified = wParam != 0;
    return 0;
  case EM_CANUNDO:
    return FALSE;
  case EM_GETRECT:
    return HandleGetRect(hwnd, (RECT *)lParam);
  case WM_CUT:
    return HandleCut(e, hwnd);
  case WM_COPY:
    CopySelection(e, hwnd);
    return 0;
  case WM_PASTE:
    Paste(e, hwnd);
    return 0;
  case WM_CLEAR:
    return HandleClear(e, hwnd);
  case WM_KEYDOWN:
    KeyDown(e, hwnd, wParam);
    return 0;
  case WM_CHAR:
    Char(e, hwnd, wParam);
    return 0;
  case WM_SETFOCUS:
    SetFocusState(e, hwnd);
    return 0;
  case WM_KILLFOCUS:
    KillFocusState(e, hwnd);
    return 0;
  case WM_ENABLE:
    // Paint picks the grey text colour from the enabled state, so a change of that state needs a
    // redraw.
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_SETCURSOR:
    // Outside the client area the default procedure chooses the cursor.
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(LoadCursor(0, IDC_IBEAM));
      return TRUE;
    }
    break;
  case WM_LBUTTONDOWN:
    return HandleLButtonDown(e, hwnd, wParam, PointFromLParam(lParam));
  case WM_MOUSEMOVE:
    return HandleMouseMove(e, hwnd, PointFromLParam(lParam));
  case WM_LBUTTONUP:
    return HandleLButtonUp(e, hwnd);
  case WM_LBUTTONDBLCLK:
    return HandleLButtonDblClk(e, hwnd, PointFromLParam(lParam));
  case WM_SIZE:
    return HandleSize(e, hwnd);
  default:
    break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ------------------------------------------------------------ measuring

// x of every code point boundary of the text, from the text's start; the
// pair (offset, x) list ends with the text's end.
struct Layout {
  std::vector<size_t> offsets;
  std::vector<int> xs;
};

// Adds up the widths of single code points in the control's font. With glyphs 8 pixels wide, "aé"
// gives offsets 0, 1, 3 and xs 0, 8, 16, since é takes two bytes. Both lists hold at least the
// entry for offset 0, so callers may use back() on empty text.
Layout Measure(const Edit &e, HWND hwnd) {
  Layout l;
  HDC hdc     = GetDC(hwnd);
  HGDIOBJ old = hdc ? SelectObject(hdc, ControlFont(e.font)) : 0;
  int x       = 0;
  size_t pos  = 0;
  l.offsets.push_back(0);
  l.xs.push_back(0);
  while (pos < e.text.size()) {
    size_t next = NextCodePoint(e.text, pos);
    // The width assumed for each code point when no device context can be had.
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

// The offsets ascend, so a binary search finds the entry. An offset inside a code point gets the x
// of the next boundary, and one past the end gets the full width.
int XOf(const Layout &l, size_t offset) {
  auto it = std::lower_bound(l.offsets.begin(), l.offsets.end(), offset);
  if (it == l.offsets.end())
    return l.xs.back();
  return l.xs[it - l.offsets.begin()];
}

// The boundary nearest to a text x.
size_t OffsetAt(const Layout &l, int x) {
  // The middle of each glyph decides. With xs 0, 8, 16 an x of 3 gives the first boundary and an x
  // of 4 the second. A negative x gives the start, and an x past the last middle gives the end.
  for (size_t i = 0; i + 1 < l.xs.size(); ++i)
    if (x < (l.xs[i] + l.xs[i + 1]) / 2)
      return l.offsets[i];
  return l.offsets.back();
}

// The width left for text between both margins: a client width of 100 leaves 96.
int TextWidth(const RECT &rc) {
  return rc.right - rc.left - 2 * kMargin;
}

// Scrolls so that the caret is inside the box; Windows 3.1 jumps by a
// third of the box's width rather than a character at a time.
void ScrollToCaret(Edit &e, HWND hwnd) {
  // Example with width 90, xOffset 0 and the caret at x 100: the jump sets xOffset to 100 - 90 +
  // 30 = 40. If the text is 200 wide that stands, and the caret shows at 60. If the text ends at
  // 100, the check for empty space pulls xOffset back to 11, and the caret shows at 89, the last
  // pixel.
  RECT rc;
  GetClientRect(hwnd, &rc);
  int width = std::max(1, TextWidth(rc));
  Layout l  = Measure(e, hwnd);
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

// Uses xOffset as it stands, so after a change of text, caret, font or size ScrollToCaret has to
// run first. Without the focus there is no caret of this box to move.
void PlaceCaret(Edit &e, HWND hwnd) {
  if (!e.focus)
    return;
  Layout l = Measure(e, hwnd);
  SetCaretPos(kMargin + XOf(l, e.caret) - e.xOffset, 1);
}

void Changed(Edit &e, HWND hwnd) {
  ScrollToCaret(e, hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(e, hwnd);
}

// Selection changes without a change of text.
void Moved(Edit &e, HWND hwnd) {
  ScrollToCaret(e, hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  PlaceCaret(e, hwnd);
}

// ------------------------------------------------------------- editing

char ApplyCase(const Edit &e, char c) {
  // Only ASCII letters change. The bytes of longer UTF-8 sequences are 0x80 or above and pass
  // through whole.
  if ((e.style & ES_UPPERCASE) && c >= 'a' && c <= 'z')
    return c - 32;
  if ((e.style & ES_LOWERCASE) && c >= 'A' && c <= 'Z')
    return c + 32;
  return c;
}

// Replaces the selection with s (cut at the limit and, without
// ES_AUTOHSCROLL, at the box's width); returns false when nothing fit.
bool ReplaceSelection(Edit &e, HWND hwnd, std::string s, bool notify) {
  // One line only: a pasted line break ends the text, as on Windows.
  size_t eol = s.find_first_of("\r\n");
  if (eol != std::string::npos)
    s.resize(eol);
  for (char &c : s)
    c = ApplyCase(e, c);
  // The selection's bytes are given back before the limit is applied: limit 10, text 8 and
  // selection 3 leave room for 5. The comparison comes first because the sizes are unsigned; text
  // of 12 bytes under a limit of 10 must give 0, not a huge number.
  size_t lo = SelMin(e), hi = SelMax(e);
  size_t room = e.limit > e.text.size() - (hi - lo)
                    ? e.limit - (e.text.size() - (hi - lo))
                    : 0;
  bool cut    = false;
  if (s.size() > room) {
    // The cut moves back to the start of a code point, so a two-byte character with room for one
    // byte is dropped entirely.
    s.resize(CodePointStart(s, room));
    cut = true;
  }
  // Kept to tell, once all cutting is done, whether the text changed at all.
  std::string before = e.text;
  e.text.replace(lo, hi - lo, s);
  e.anchor = e.caret = lo + s.size();
  if (!(e.style & ES_AUTOHSCROLL)) {
    // Without scrolling, what does not fit the box is refused.
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Takes code points off the end of the inserted part until the whole line fits. The loop stops
    // at lo, so text that stood before or after the selection is not eaten, even if it is too wide
    // by itself.
    while (e.caret > lo) {
      Layout l = Measure(e, hwnd);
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
  // Replacing a selection with the same text, or inserting nothing, only moves the caret: the
  // modified flag stays and the parent hears neither EN_UPDATE nor EN_CHANGE.
  if (e.text == before) {
    Moved(e, hwnd);
    return !s.empty();
  }
  e.modified = true;
  // EN_UPDATE goes out before the box is invalidated for the new text, EN_CHANGE after it.
  if (notify)
    NotifyParent(hwnd, EN_UPDATE);
  Changed(e, hwnd);
  if (notify)
    NotifyParent(hwnd, EN_CHANGE);
  return true;
}

void SetText(Edit &e, HWND hwnd, const char *s) {
  e.text.clear();
  e.anchor = e.caret = 0;
  std::string t      = s ? s : "";
  size_t eol         = t.find_first_of("\r\n");
  if (eol != std::string::npos)
    t.resize(eol);
  // The caller's text is taken whole, even past the typing limit, as
  // Windows does.
  e.text     = t;
  // Scrolling starts again from the left; Changed then measures the new text, with the caret at
  // offset 0.
  e.xOffset  = 0;
  e.modified = false;
  Changed(e, hwnd);
}

bool CopySelection(const Edit &e, HWND hwnd) {
  // Callers that cut rely on false here: with nothing selected they go on to delete nothing.
  if (SelMin(e) == SelMax(e))
    return false;
  std::string s = e.text.substr(SelMin(e), SelMax(e) - SelMin(e));
  // One byte more than the text, for the zero that ends CF_TEXT data.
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
  // The clipboard is opened only once the copy is ready, so a failed allocation leaves its old
  // contents in place.
  if (!OpenClipboard(hwnd)) {
    GlobalFree(h);
    return false;
  }
  EmptyClipboard();
  // On success the system owns the block and it must not be freed here; on failure it is still
  // ours.
  if (!SetClipboardData(CF_TEXT, h))
    GlobalFree(h);
  CloseClipboard();
  return true;
}

void Paste(Edit &e, HWND hwnd) {
  if (!OpenClipboard(hwnd))
    return;
  std::string s;
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    const char *p = (const char *)GlobalLock(h);
    if (p) {
      // The block may come from another program, so the scan for the ending zero is bounded by the
      // block's size. The handle stays the clipboard's and is not freed.
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  // Closed before the text goes in, because ReplaceSelection notifies the parent, whose handler
  // may want the clipboard itself. The text is already copied to s.
  CloseClipboard();
  if (!s.empty() && !(e.style & ES_READONLY))
    ReplaceSelection(e, hwnd, s, true);
}

bool IsWordChar(char c) {
  // Every byte of a non-ASCII character counts as part of a word, so the word searches, which step
  // by bytes, cannot stop inside one.
  return (unsigned char)c >= 0x80 || (c >= '0' && c <= '9') ||
         (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

size_t WordLeft(const std::string &s, size_t pos) {
  // Skips the gap first, then the word: in "foo  bar" offset 5 goes back over the spaces to 3 and
  // on to 0.
  while (pos > 0 && !IsWordChar(s[pos - 1]))
    --pos;
  while (pos > 0 && IsWordChar(s[pos - 1]))
    --pos;
  return pos;
}

size_t WordRight(const std::string &s, size_t pos) {
  // The opposite order from WordLeft, ending at the start of the next word: in "foo  bar" offset 0
  // goes to 3 and then to 5.
  while (pos < s.size() && IsWordChar(s[pos]))
    ++pos;
  while (pos < s.size() && !IsWordChar(s[pos]))
    ++pos;
  return pos;
}

// Moves the caret; with Shift the anchor stays, so the selection grows.
void MoveTo(Edit &e, HWND hwnd, size_t pos, bool extend) {
  e.caret = pos;
  if (!extend)
    e.anchor = pos;
  Moved(e, hwnd);
}

void KeyDown(Edit &e, HWND hwnd, WPARAM vk) {
  bool shift = ShiftDown(), ctrl = CtrlDown();
  bool ro   = (e.style & ES_READONLY) != 0;
  size_t lo = SelMin(e), hi = SelMax(e);
  switch (vk) {
  case VK_LEFT:
    // Without Shift a selection collapses to its left end instead of moving on, and Ctrl is
    // ignored: with 2 to 5 selected, Left goes to 2 and Right, below, to 5.
    if (!shift && lo != hi)
      MoveTo(e, hwnd, lo, false);
    else
      MoveTo(e, hwnd,
             ctrl ? WordLeft(e.text, e.caret) : PrevCodePoint(e.text, e.caret),
             shift);
    break;
  case VK_RIGHT:
    if (!shift && lo != hi)
      MoveTo(e, hwnd, hi, false);
    else
      MoveTo(e, hwnd,
             ctrl ? WordRight(e.text, e.caret) : NextCodePoint(e.text, e.caret),
             shift);
    break;
  case VK_HOME:
    MoveTo(e, hwnd, 0, shift);
    break;
  case VK_END:
    MoveTo(e, hwnd, e.text.size(), shift);
    break;
  case VK_DELETE:
    if (ro)
      break;
    if (shift) { // Shift+Del: cut
      // Nothing is deleted unless the copy reports success.
      if (CopySelection(e, hwnd))
        ReplaceSelection(e, hwnd, "", true);
      break;
    }
    if (lo == hi) {
      if (lo >= e.text.size())
        break;
      // With no selection the next code point is selected first, so that the one ReplaceSelection
      // call below serves both cases.
      e.anchor = lo;
      e.caret  = NextCodePoint(e.text, lo);
    }
    ReplaceSelection(e, hwnd, "", true);
    break;
  case VK_INSERT:
    // Shift pastes and Ctrl copies; copying also works in a read-only box.
    if (shift && !ro)
      Paste(e, hwnd);
    else if (ctrl)
      CopySelection(e, hwnd);
    break;
  case 'C':
    if (ctrl)
      CopySelection(e, hwnd);
    break;
  case 'X':
    if (ctrl && !ro && CopySelection(e, hwnd))
      ReplaceSelection(e, hwnd, "", true);
    break;
  case 'V':
    if (ctrl && !ro)
      Paste(e, hwnd);
    break;
  default:
    break;
  }
}

void Char(Edit &e, HWND hwnd, WPARAM ch) {
  if (e.style & ES_READONLY)
    return;
  // Must be tested before the control characters are dropped below, because backspace is itself
  // less than 0x20.
  if (ch == VK_BACK) {
    size_t lo = SelMin(e), hi = SelMax(e);
    if (lo == hi) {
      if (lo == 0)
        return;
      // Selects the code point before the caret, which the empty replacement then removes. At the
      // start of the text there is none, and the key does nothing.
      e.anchor = PrevCodePoint(e.text, lo);
      e.caret  = lo;
    }
    ReplaceSelection(e, hwnd, "", true);
    return;
  }
  // Control characters (Ctrl+letters, Tab, Enter, Esc) are not text;
  // the clipboard keys are taken at WM_KEYDOWN.
  if (ch < 0x20 || ch == 0x7F)
    return;
  ReplaceSelection(e, hwnd, win16::utf8::Encode(ch), true);
}

// ------------------------------------------------------------- painting

void Paint(Edit &e, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc)
    return;
  // Drawing over a visible caret would leave traces of it. Hides and shows are counted, so this
  // pairs with the ShowCaret at the end; the early return above comes before both.
  HideCaret(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(e.font));
  FillControlBackground(hwnd, GetParent(hwnd), hdc, rc, CTLCOLOR_EDIT);
  bool enabled = IsWindowEnabled(hwnd);
  // Has to follow FillControlBackground, which sets the text colour and lets the parent change it.
  if (!enabled)
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // Keeps the text from painting its own background over the fill and the highlight.
  SetBkMode(hdc, TRANSPARENT);

  Layout l = Measure(e, hwnd);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int y  = 1;
  // Negative once the text is scrolled: an xOffset of 40 starts it at -38, and the clip rectangle
  // below keeps the overhang off the box's edges.
  int x0 = kMargin - e.xOffset;
  IntersectClipRect(hdc, rc.left + 1, rc.top, rc.right - 1, rc.bottom);
  size_t lo = SelMin(e), hi = SelMax(e);
  // A selection is hidden while the box lacks the focus, unless ES_NOHIDESEL asks for it to stay.
  bool showSel = lo != hi && (e.focus || (e.style & ES_NOHIDESEL));
  if (!showSel) {
    TextOut(hdc, x0, y, e.text.data(), (int)e.text.size());
  } else {
    // Three runs are drawn, before, inside and after the selection. The last two start at x values
    // from the same Layout that places the caret and reads mouse clicks.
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

void SetFocusState(Edit &e, HWND hwnd) {
  // Set first, because PlaceCaret returns at once without it. The caret must also exist before it
  // is placed, and a new one is hidden until ShowCaret.
  e.focus = true;
  CreateCaret(hwnd, 0, 1, e.lineHeight);
  PlaceCaret(e, hwnd);
  ShowCaret(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, EN_SETFOCUS);
}

void KillFocusState(Edit &e, HWND hwnd) {
  e.focus = false;
  // A drag in progress ends with the focus, so later mouse moves no longer extend the selection.
  EndTracking(hwnd, e.tracking);
  DestroyCaret();
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, EN_KILLFOCUS);
}

size_t OffsetAtClientX(const Edit &e, HWND hwnd, int x) {
  Layout l = Measure(e, hwnd);
  // Turns a client x into a text x, the reverse of the sum in PlaceCaret: with xOffset 40 a click
  // at 12 falls on text x 50.
  return OffsetAt(l, x - kMargin + e.xOffset);
}

// ------------------------------------------------------------- messages

void DestroyEdit(Edit &e, HWND hwnd) {
  (void)hwnd;
  // The caret is shared between windows, so it is destroyed only while this box holds it.
  if (e.focus)
    DestroyCaret();
}

LRESULT HandleCreate(Edit &e, HWND hwnd) {
  e.lineHeight = LineHeight(hwnd, e.font);
  return 0;
}

LRESULT HandleSetFont(Edit &e, HWND hwnd, HFONT font, bool redraw) {
  e.font       = font;
  e.lineHeight = LineHeight(hwnd, e.font);
  if (e.focus) {
    // A caret's height is fixed when it is made. Creating a new one replaces the old one and
    // leaves it hidden, hence the ShowCaret.
    CreateCaret(hwnd, 0, 1, e.lineHeight);
    ShowCaret(hwnd);
  }
  ScrollToCaret(e, hwnd);
  PlaceCaret(e, hwnd);
  if (redraw)
    InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT HandleSetText(Edit &e, HWND hwnd, const char *text) {
  SetText(e, hwnd, text);
  // Windows 3.1 tells the parent of a WM_SETTEXT change as well.
  NotifyParent(hwnd, EN_UPDATE);
  NotifyParent(hwnd, EN_CHANGE);
  return TRUE;
}

// Cut at a code point that fits, never inside one.
LRESULT HandleGetText(Edit &e, size_t size, char *out) {
  if (size == 0 || !out)
    return 0;
  // The size includes the ending zero: size 4 takes at most 3 bytes of text, and size 1 yields an
  // empty string.
  size_t n = std::min<size_t>(e.text.size(), size - 1);
  n        = CodePointStart(e.text, n);
  std::copy(e.text.begin(), e.text.begin() + n, out);
  out[n] = '\0';
  return (LRESULT)n;
}

// An end of -1 is the end of the text, and a start of -1 takes the
// selection away.
LRESULT HandleSetSel(Edit &e, HWND hwnd, int start, int end) {
  size_t len = e.text.size();
  if (start == -1) {
    // The caret keeps its place and the anchor joins it.
    e.anchor = e.caret = e.caret;
  } else {
    // The cast to WORD undoes the sign extension, so an offset above 32767 is read as positive
    // before it is clamped to the length. For a text of 5 bytes, start 0 and end -1 select 0 to 5.
    size_t s = std::min<size_t>((WORD)start, len);
    size_t t = end == -1 ? len : std::min<size_t>((WORD)end, len);
    e.anchor = CodePointStart(e.text, s);
    e.caret  = CodePointStart(e.text, t);
  }
  Moved(e, hwnd);
  return TRUE;
}

LRESULT HandleGetRect(HWND hwnd, RECT *out) {
  if (!out)
    return 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A negative amount shrinks the rectangle, here by the margin on the left and on the right.
  InflateRect(&rc, -kMargin, 0);
  *out = rc;
  return 0;
}

LRESULT HandleCut(Edit &e, HWND hwnd) {
  // A read-only box neither copies nor deletes on WM_CUT; WM_COPY still works there.
  if (!(e.style & ES_READONLY) && CopySelection(e, hwnd))
    ReplaceSelection(e, hwnd, "", true);
  return 0;
}

LRESULT HandleClear(Edit &e, HWND hwnd) {
  if (!(e.style & ES_READONLY) && SelMin(e) != SelMax(e))
    ReplaceSelection(e, hwnd, "", true);
  return 0;
}

LRESULT HandleLButtonDown(Edit &e, HWND hwnd, WPARAM keys, POINT pt) {
  if (!e.focus)
    SetFocus(hwnd);
  // SetFocus delivers WM_SETFOCUS before it returns, so e.focus already shows whether the box got
  // the focus.
  if (!e.focus)
    return 0; // the parent kept the focus elsewhere
  size_t pos = OffsetAtClientX(e, hwnd, pt.x);
  // A plain click drops the old selection and sets the anchor for a drag; Shift extends from the
  // anchor in place.
  MoveTo(e, hwnd, pos, (keys & MK_SHIFT) != 0);
  e.tracking = true;
  // With the capture, moves outside the box still arrive, and ScrollToCaret brings hidden text
  // into view as the caret follows them.
  SetCapture(hwnd);
  return 0;
}

LRESULT HandleMouseMove(Edit &e, HWND hwnd, POINT pt) {
  if (!e.tracking)
    return 0;
  size_t pos = OffsetAtClientX(e, hwnd, pt.x);
  // Moves within the same half glyph change nothing and cause no redraw.
  if (pos != e.caret)
    MoveTo(e, hwnd, pos, true);
  return 0;
}

LRESULT HandleLButtonUp(Edit &e, HWND hwnd) {
  EndTracking(hwnd, e.tracking);
  return 0;
}

// Selects the word under the mouse.
LRESULT HandleLButtonDblClk(Edit &e, HWND hwnd, POINT pt) {
  size_t pos = OffsetAtClientX(e, hwnd, pt.x);
  size_t lo = pos, hi = pos;
  // Grows both ways from the clicked boundary: in "foo bar" offset 5 selects 4 to 7, and offset 3
  // selects 0 to 3. With no word character on either side the selection is empty.
  while (lo > 0 && IsWordChar(e.text[lo - 1]))
    --lo;
  while (hi < e.text.size() && IsWordChar(e.text[hi]))
    ++hi;
  e.anchor = lo;
  e.caret  = hi;
  Moved(e, hwnd);
  return 0;
}

LRESULT HandleSize(Edit &e, HWND hwnd) {
  // The box's width decides how far the text is scrolled, so the offset is worked out again before
  // the caret is placed.
  ScrollToCaret(e, hwnd);
  PlaceCaret(e, hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// The constructor of the static object below registers the class during program start. CS_DBLCLKS
// is what makes WM_LBUTTONDBLCLK arrive for the word selection.
struct EditClass {
  EditClass() {
    RegisterSystemClass("EDIT", StateProc<Edit, g_editClass>,
                        CS_DBLCLKS | CS_GLOBALCLASS, 0, IDC_IBEAM);
  }
} g_editClassRegistration;

} // namespace
