// controls.cpp - helpers shared by the EDIT, LISTBOX and COMBOBOX controls.
#include "controls.h"

namespace win16::controls {

HFONT ControlFont(HFONT font) {
  return font ? font : (HFONT)GetStockObject(SYSTEM_FONT);
}

void FillControlBackground(HWND hwnd, HWND parent, HDC hdc, const RECT &rc,
                           WORD ctlType) {
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH br = 0;
  if (parent)
    br = (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc,
                             MAKELPARAM(hwnd, ctlType));
  if (!br)
    br = (HBRUSH)GetStockObject(WHITE_BRUSH);
  FillRect(hdc, &rc, br);
}

int LineHeight(HWND hwnd, HFONT font) {
  HDC hdc = GetDC(hwnd);
  if (!hdc)
    return 16;
  HGDIOBJ old = SelectObject(hdc, ControlFont(font));
  TEXTMETRIC tm{};
  int h = 16;
  if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0)
    h = tm.tmHeight;
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return h;
}

static bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

size_t NextCodePoint(const std::string &s, size_t pos) {
  if (pos >= s.size())
    return s.size();
  ++pos;
  while (pos < s.size() && IsContinuation((unsigned char)s[pos]))
    ++pos;
  return pos;
}

size_t PrevCodePoint(const std::string &s, size_t pos) {
  if (pos == 0)
    return 0;
  if (pos > s.size())
    pos = s.size();
  --pos;
  while (pos > 0 && IsContinuation((unsigned char)s[pos]))
    --pos;
  return pos;
}

size_t CodePointStart(const std::string &s, size_t pos) {
  if (pos >= s.size())
    return s.size();
  while (pos > 0 && IsContinuation((unsigned char)s[pos]))
    --pos;
  return pos;
}

std::string EncodeCodePoint(uint32_t cp) {
  std::string out;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    cp = 0xFFFD;
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
  return out;
}

bool ShiftDown() {
  return GetKeyState(VK_SHIFT) < 0;
}
bool CtrlDown() {
  return GetKeyState(VK_CONTROL) < 0;
}

} // namespace win16::controls
