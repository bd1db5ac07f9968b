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

// A display reports a drop file by file, then its end. EndDrop closes
// the drop (false when it has no files: it is let go) and the display
// then queues a DropFiles event with the other input; USER hands that to
// DeliverDrop, which posts the oldest closed drop to the window, so a
// drop keeps its place among the user's other actions.
void AddDroppedFile(const char *path);
bool EndDrop();
void DeliverDrop(HWND top, int x, int y);

} // namespace win16::shell
