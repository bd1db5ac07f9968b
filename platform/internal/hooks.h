// hooks.h - calls from one part of the stand-in into another that may not
// be linked into every program (the engine tools have no window system).
// Each hook is null until its owner sets it, from a static initializer or
// from its start-up; callers fall back as noted.
#pragma once

#include "win16.h"

#include <cstdint>

namespace win16::hooks {

// The windowed MessageBox; null: the console form (standard error, IDOK).
extern int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// DeleteObject of an object still selected into DCs: the GDI puts the
// stock default of its kind back into each of them first. Null: no DCs.
extern void (*deselectEverywhere)(HGDIOBJ obj);

// Opens and runs a window's system menu (from the system-menu box, the
// icon of a minimized window, or Alt+Space when byKeyboard); set by the
// menu code. Null: the system menu does not open.
extern void (*trackSystemMenu)(HWND hwnd, int screenX, int screenY,
                               bool byKeyboard);

// The GDI tells USER that a foreground realisation changed the system
// palette, so every top-level window gets WM_PALETTECHANGED.
extern void (*systemPaletteChanged)(HWND realizingWindow);
// USER tells the GDI whether a window's top-level window is the active
// one (foreground realisation).
extern bool (*isForegroundWindow)(HWND hwnd);

// USER: the number of live windows, for TestGetCounts. Null: 0.
extern int (*countWindows)();

// The display's clipboard, as UTF-8 text (set by the display code).
// Null: a clipboard inside the process.
extern void (*clipboardSetText)(const char *utf8);
extern bool (*clipboardGetText)(char **utf8); // malloc'ed; caller frees

// A file was completed and put in place: an output by _lreplace, or the
// settings file by a profile write. The page's display offers outputs as
// downloads and keeps both in the browser's storage. Null: nothing more.
extern void (*fileCompleted)(const char *path, bool output);

// A face for a character that no face at hand has: the path of a font
// file that may have it, brought in now (the page fetches its fallback
// face the first time one is needed); null when there is none to bring.
extern const char *(*fetchFaceFor)(uint32_t cp);

} // namespace win16::hooks
