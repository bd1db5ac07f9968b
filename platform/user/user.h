// user.h - what USER offers the other parts of the stand-in.
//
// The window manager (platform/user) keeps every window, the message
// queue and the display. The dialog manager, the controls, the menus and
// the message boxes build on the public Win16 calls; these few extras
// are for what the public API cannot say.
#pragma once

#include "gdi/region.h"
#include "win16.h"

#include <string>

namespace win16::display {
struct Backend;
}

namespace win16::user {

// True once a display (SDL or the headless screen) runs, i.e. windows
// can be shown. Message boxes fall back to the console form before that.
bool DisplayStarted();

// Starts the display that WIN16_DISPLAY names (or the one a test chose
// with TestUseHeadlessScreen). On failure returns false and puts the
// reason, one line, into *error. Starting twice is harmless.
bool StartDisplay(std::string *error);
// A program started without a display may still answer its command line
// (--help, --version); the first window it then makes ends the process
// with this reason and status 1.
void DeferDisplayFailure(const std::string &reason);

// The top-level window a window belongs to (itself when top-level);
// 0 for a handle that names no window.
HWND GetTopLevel(HWND hwnd);

// Screen rectangles of a window and of its client area.
IRect WindowRectOnScreen(HWND hwnd);
IRect ClientRectOnScreen(HWND hwnd);

// Marks the non-client area (frame, caption, scroll bars) for redrawing;
// it is redrawn before the next paint or wait.
void RedrawFrame(HWND hwnd);

// Hands every changed part of the windows to the display now (done
// anyway before the loop waits and after EndPaint).
void PresentNow();

// While a window's system menu is open its system-menu box is drawn
// inverted; the menu code says when it opens and closes (at most one is
// open at a time).
void SetSystemMenuOpen(HWND hwnd, bool open);

// Whether a window's top-level window is the active one (the GDI's
// foreground realisation of a palette).
bool IsForegroundWindow(HWND hwnd);
// A foreground realisation changed the system palette: every top-level
// window gets WM_PALETTECHANGED.
void SystemPaletteChanged(HWND realizingWindow);

// A window's text as a string.
std::string WindowText(HWND hwnd);

// The mnemonic of a text: the character after a single '&', upper-cased;
// 0 for none ("&&" is a literal ampersand).
unsigned MnemonicOf(const std::string &text);
// A typed character in the form MnemonicOf gives, to compare with it.
unsigned FoldKey(WPARAM ch);

// Tests only: seams where a test stands in for a part or a display.
// The system menu about to open goes to `opener` instead of the menu
// code (null: the menu code again); returns the previous stand-in.
using SystemMenuOpener = void (*)(HWND hwnd, int screenX, int screenY,
                                  bool byKeyboard);
SystemMenuOpener ReplaceSystemMenuForTest(SystemMenuOpener opener);
// The running display's slots are taken from `b` (the same screen, say,
// with a clipboard); returns the backend before. A started display only.
const display::Backend *ReplaceBackendForTest(const display::Backend *b);

// Gives a system class its stock class cursor (IDC_ARROW, IDC_IBEAM),
// made when it is first needed: system classes register before any
// cursor can exist.
void SetSystemClassCursor(const char *className, LPCSTR cursor);

} // namespace win16::user
