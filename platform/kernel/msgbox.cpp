// console.cpp - MessageBox's entry point, in win16_base: the windowed box
// (msgbox.cpp) when the window system is linked in, otherwise one line on
// standard error.
#include "kernel/kstate.h"
#include "hooks.h"

#include <cstdio>

int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  win16::kernel::Trace("MessageBox");
  if (win16::hooks::messageBox)
    return win16::hooks::messageBox(hwndOwner, lpText, lpCaption, uType);
  fprintf(stderr, "%s: %s\n", lpCaption ? lpCaption : "Error",
          lpText ? lpText : "");
  fflush(stderr);
  // Nobody can answer: the first button's answer.
  switch (uType & MB_TYPEMASK) {
  case MB_ABORTRETRYIGNORE:
    return IDABORT;
  case MB_YESNO:
  case MB_YESNOCANCEL:
    return IDYES;
  case MB_RETRYCANCEL:
    return IDRETRY;
  default:
    return IDOK;
  }
}
