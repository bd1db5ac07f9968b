// text.cpp - USER's helpers for a window's text and its mnemonic, shared
// by the dialog manager, the controls and the menus.
#include "user/user.h"

#include <cctype>

namespace win16::user {

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  if (len <= 0)
    return std::string();
  std::string s((size_t)len + 1, '\0');
  int got = GetWindowText(hwnd, &s[0], len + 1);
  s.resize(got > 0 ? (size_t)got : 0);
  return s;
}

unsigned MnemonicOf(const std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&')
      continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return (unsigned)toupper((unsigned char)text[i + 1]);
  }
  return 0;
}

unsigned FoldKey(WPARAM ch) {
  return ch < 0x80 ? (unsigned)toupper((int)ch) : (unsigned)ch;
}

} // namespace win16::user
