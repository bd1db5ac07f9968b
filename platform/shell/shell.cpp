// shell.cpp - the SHELL library's drag-and-drop calls: DragAcceptFiles,
// DragQueryFile, DragQueryPoint, DragFinish, and the delivery of a drop
// that the display (or a test) reports as WM_DROPFILES.
//
// The drop handle is a movable global block, as on Windows 3.1, owned by
// the receiver until DragFinish: a DROPHEADER, then each file's name with
// its NUL, then one more NUL.
#include "shell/shell.h"
#include "hooks.h"
#include "user/user.h"

#include "display/urilist.h"

#include <cstring>

namespace win16::shell {
namespace {

struct DROPHEADER {
  WORD wSize; // of this header: the names start behind it
  POINT pt;   // in the receiver's client coordinates
  WORD fNC;   // dropped outside the client area
  WORD nFiles;
};

// The longest name a drop carries: DragQueryFile reports lengths in a
// 16-bit count.
constexpr size_t kMaxName = 0xFFFE;

bool AcceptsFiles(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

// As Windows' shell: the window under the pointer, else its nearest
// parent that accepts files. A top-level window ends the search.
HWND DropTarget(HWND top, POINT pt) {
  HWND hwnd = WindowFromPoint(pt);
  if (top && (!hwnd || user::GetTopLevel(hwnd) != top))
    hwnd = top; // the display may know the window better than the point
  while (hwnd && !AcceptsFiles(hwnd)) {
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
      return 0;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

// The window that would take a drop at pt now; 0 for none.
HWND TakerAt(HWND top, POINT pt) {
  HWND hwnd = DropTarget(top, pt);
  // A disabled window (a modal box's owner) takes no drop, as it takes no
  // other input: the box is still in the middle of its command. Nor does
  // any window while the mouse is captured: a menu is open, a window is
  // being moved, a scroll bar or a caption button is held, and the drop
  // would be handled inside that loop.
  if (!hwnd || !IsWindowEnabled(hwnd) ||
      !IsWindowEnabled(user::GetTopLevel(hwnd)) || GetCapture())
    return 0;
  return hwnd;
}

} // namespace

bool WouldTakeDrop(HWND top, int x, int y) {
  return TakerAt(top, POINT{int16_t(x), int16_t(y)}) != 0;
}

bool DropFiles(HWND top, int x, int y, const std::vector<std::string> &files) {
  POINT pt  = {int16_t(x), int16_t(y)};
  HWND hwnd = TakerAt(top, pt);
  if (!hwnd)
    return false;

  // At most kMaxDropNames names: the first ones, in their order.
  std::vector<const std::string *> names;
  DWORD size = sizeof(DROPHEADER) + 1;
  for (const std::string &f : files) {
    if (names.size() == display::kMaxDropNames)
      break;
    if (f.empty() || f.size() > kMaxName)
      continue;
    names.push_back(&f);
    size += DWORD(f.size() + 1);
  }
  if (names.empty())
    return false;

  HGLOBAL hDrop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
  if (!hDrop)
    return false;
  char *p = static_cast<char *>(GlobalLock(hDrop));
  if (!p) {
    GlobalFree(hDrop);
    return false;
  }
  DROPHEADER h;
  h.wSize  = sizeof h;
  h.nFiles = WORD(names.size());
  h.pt     = pt;
  ScreenToClient(hwnd, &h.pt);
  RECT rc;
  GetClientRect(hwnd, &rc);
  h.fNC = !(h.pt.x >= rc.left && h.pt.x < rc.right && h.pt.y >= rc.top &&
            h.pt.y < rc.bottom);
  memcpy(p, &h, sizeof h);
  char *q = p + sizeof h;
  for (const std::string *f : names) {
    memcpy(q, f->c_str(), f->size() + 1);
    q += f->size() + 1;
  }
  GlobalUnlock(hDrop); // the block was zeroed, so the list's last NUL is there
  if (!PostMessage(hwnd, WM_DROPFILES, WPARAM(hDrop), 0)) {
    GlobalFree(hDrop);
    return false;
  }
  return true;
}

} // namespace win16::shell

using namespace win16::shell;

namespace {

// The drop's header, locked; null for a handle that names no drop.
const DROPHEADER *LockDrop(HDROP hDrop) {
  DWORD size = GlobalSize(hDrop);
  if (size < sizeof(DROPHEADER) + 1)
    return nullptr;
  const DROPHEADER *h = static_cast<const DROPHEADER *>(GlobalLock(hDrop));
  if (h && h->wSize != sizeof(DROPHEADER)) {
    GlobalUnlock(hDrop);
    return nullptr;
  }
  return h;
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL fAccept) {
  if (!IsWindow(hwnd))
    return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  if (fAccept)
    ex |= WS_EX_ACCEPTFILES;
  else
    ex &= ~LONG(WS_EX_ACCEPTFILES);
  SetWindowLong(hwnd, GWL_EXSTYLE, ex);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb) {
  const DROPHEADER *h = LockDrop(hDrop);
  if (!h)
    return 0;
  UINT result = 0;
  if (iFile == 0xFFFF)
    result = h->nFiles;
  else if (iFile < h->nFiles) {
    const char *name = reinterpret_cast<const char *>(h) + h->wSize;
    for (UINT i = 0; i < iFile; i++)
      name += strlen(name) + 1;
    size_t len = strlen(name);
    if (!lpszFile)
      result = UINT(len);
    else if (cb > 0) {
      if (len > size_t(cb - 1))
        len = cb - 1;
      memcpy(lpszFile, name, len);
      lpszFile[len] = '\0';
      result        = UINT(len);
    }
  }
  GlobalUnlock(hDrop);
  return result;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
  const DROPHEADER *h = LockDrop(hDrop);
  if (!h)
    return FALSE;
  if (lppt)
    *lppt = h->pt;
  BOOL inClient = !h->fNC;
  GlobalUnlock(hDrop);
  return inClient;
}

void DragFinish(HDROP hDrop) {
  if (LockDrop(hDrop)) {
    GlobalUnlock(hDrop);
    GlobalFree(hDrop);
  }
}

// USER and the displays link without SHELL: they reach a drop through
// these.
static const bool g_dropHooksSet = [] {
  win16::hooks::dropFiles     = win16::shell::DropFiles;
  win16::hooks::wouldTakeDrop = [](uintptr_t window, int x, int y) {
    HWND hwnd = HWND(window);
    if (hwnd && !IsWindow(hwnd))
      hwnd = 0; // gone since: whatever window is at the point
    return win16::shell::WouldTakeDrop(hwnd, x, y);
  };
  return true;
}();
