// clipboard.cpp - the clipboard, text only.
//
// CF_TEXT goes to the display's own clipboard where it has one; without
// (the headless screen) the text stays in this process. The data handles are
// global memory blocks, as on Windows: SetClipboardData takes the caller's
// block over, and GetClipboardData hands out a block the clipboard keeps
// owning.
#include "win16.h"
#include "user/wnd.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

struct Clipboard {
  bool open  = false;
  HWND owner = 0;
  std::string localText; // used when the display has no clipboard
  bool localHas     = false;
  HGLOBAL handedOut = 0; // the block the last GetClipboardData returned
};

// The display, when it has a clipboard of its own.
const win16::display::Backend *DisplayClipboard() {
  const win16::user::State &s = win16::user::S();
  if (s.started && s.backend->setClipboardText && s.backend->getClipboardText)
    return s.backend;
  return nullptr;
}

Clipboard &C() {
  static Clipboard c;
  return c;
}

void FreeHandedOut() {
  Clipboard &c = C();
  if (c.handedOut) {
    GlobalFree(c.handedOut);
    c.handedOut = 0;
  }
}

// Copies text into a new movable block; 0 when memory is short.
HGLOBAL MakeTextBlock(const std::string &text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)text.size() + 1);
  if (!h)
    return 0;
  char *p = (char *)GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return 0;
  }
  memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

bool ReadText(std::string *out) {
  if (auto *d = DisplayClipboard()) {
    char *utf8 = nullptr;
    if (!d->getClipboardText(&utf8) || !utf8)
      return false;
    out->assign(utf8);
    free(utf8);
    return true;
  }
  if (!C().localHas)
    return false;
  *out = C().localText;
  return true;
}

} // namespace

BOOL OpenClipboard(HWND hwnd) {
  Clipboard &c = C();
  if (c.open)
    return FALSE; // one opener at a time, as on Windows
  c.open  = true;
  c.owner = hwnd;
  return TRUE;
}

BOOL CloseClipboard(void) {
  Clipboard &c = C();
  if (!c.open)
    return FALSE;
  // The handle GetClipboardData gave is good only until the clipboard
  // closes, as on Windows.
  FreeHandedOut();
  c.open  = false;
  c.owner = 0;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard &c = C();
  if (!c.open)
    return FALSE;
  FreeHandedOut();
  try {
    if (auto *d = DisplayClipboard())
      d->setClipboardText("");
    c.localText.clear();
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
  c.localHas = false;
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard &c = C();
  if (!c.open || uFormat != CF_TEXT || !hMem)
    return 0;
  const char *p = (const char *)GlobalLock(hMem);
  if (!p)
    return 0;
  // The block may lack its NUL: never read past its end.
  DWORD size = GlobalSize(hMem);
  size_t len = strnlen(p, size);
  try {
    std::string text(p, len);
    GlobalUnlock(hMem);
    if (auto *d = DisplayClipboard())
      d->setClipboardText(text.c_str());
    else {
      c.localText = std::move(text);
      c.localHas  = true;
    }
  } catch (const std::bad_alloc &) {
    GlobalUnlock(hMem);
    return 0;
  }
  // The clipboard owns the block now; its text has been copied.
  GlobalFree(hMem);
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  Clipboard &c = C();
  if (!c.open || uFormat != CF_TEXT)
    return 0;
  try {
    std::string text;
    if (!ReadText(&text))
      return 0;
    FreeHandedOut();
    c.handedOut = MakeTextBlock(text);
    return c.handedOut;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

BOOL IsClipboardFormatAvailable(UINT uFormat) {
  if (uFormat != CF_TEXT)
    return FALSE;
  try {
    std::string text;
    return ReadText(&text) ? TRUE : FALSE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}
