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
// WM_DROPFILES; a drop that no enabled window accepts is let go. False
// when nothing was posted.
bool DropFiles(HWND top, int x, int y, const std::vector<std::string> &files);

// For displays that report a drop one file at a time: each file (path
// not null), then the drop's end (path null), which delivers them.
void DisplayDrop(HWND top, const char *path, int x, int y);

} // namespace win16::shell
