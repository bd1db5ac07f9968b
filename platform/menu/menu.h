// menu.h - what the menus offer the rest of USER: the system menu of a
// window, opened by the window manager and dropped with its window.
#pragma once

#include "win16.h"

namespace win16::menu {

// Opens and runs a window's system menu (from the system-menu box, the
// icon of a minimized window, or Alt+Space when byKeyboard).
void TrackSystemMenu(HWND hwnd, int screenX, int screenY, bool byKeyboard);
// Menu-bar mode from the menu key (Alt or F10 alone): the top-level
// window's system-menu box is selected, its menu not yet open.
void SelectSystemMenuBox(HWND top);

// Drops the system menu copy of a window that goes away.
void ForgetSystemMenu(HWND hwnd);

} // namespace win16::menu
