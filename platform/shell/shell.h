// shell.h - what the display tells the SHELL part of the stand-in: files
// dropped on a window.
#pragma once

#include "win16.h"

#include <string>
#include <vector>

namespace win16::shell {

// A drop of files at screen point (x, y). `top` is the top-level window
// the display saw it on (0: whichever window is at the point). The window
// at the point, or its nearest parent that accepts files, is posted
// WM_DROPFILES; a drop that no enabled window accepts is let go, and so
// is one made while the mouse is captured (a menu or a move loop). Of
// more than kMaxDropNames names only the first ones come. False when
// nothing was posted.
bool DropFiles(HWND top, int x, int y, const std::vector<std::string> &files);

// Whether DropFiles(top, x, y, ...) would post the drop now: what the
// display tells a drop's source before it drops.
bool WouldTakeDrop(HWND top, int x, int y);

} // namespace win16::shell
