// hooks.h - every call that runs up from a lower library to a higher one,
// in one table. The libraries link upwards only (kernel < gdiobj < gdi <
// display < user < commdlg, shell): a lower one names no higher one, so
// where it must reach one it calls a hook here. Each hook is null until
// its one owner sets it (from a static initializer, or the page's display
// when it starts); callers fall back as noted, which is what a program
// without the owner gets.
//
//   hook                  caller -> owner           why it runs up
//   messageBox            KERNEL -> USER            MessageBox is KERNEL's
//                                                   console form where no
//                                                   window system is linked
//   deselectEverywhere    GDI objects -> GDI        DeleteObject of an
//                                                   object a DC still holds
//   countWindows          KERNEL -> USER            TestGetCounts
//   countGdiObjects       KERNEL -> GDI objects     TestGetCounts
//   fileCompleted         KERNEL -> page storage    outputs offered as
//                         (kernel/pagefs.cpp)       downloads, kept stored
//   writeKept             KERNEL -> page storage    the page's storage full
//   fetchFaceFor          GDI -> page display       a fallback face fetched
//   bringFaces            GDI -> page display       the outline faces come
//                                                   after the first paint
//   isForegroundWindow    GDI -> USER               the system palette
//   systemPaletteChanged  GDI -> USER               WM_PALETTECHANGED
//   dropFiles             USER -> SHELL             WM_DROPFILES
//   wouldTakeDrop         display -> SHELL          a drop's source asks
#pragma once

#include "win16.h"

#include <cstdint>
#include <string>
#include <vector>

struct tagTESTCOUNTS; // win16test.h

namespace win16::hooks {

// The windowed MessageBox (msgbox/msgbox.cpp): MessageBox itself is in
// win16_kernel, which vestrola-convert links without a window system.
// Null: the console form (kernel/msgbox.cpp: standard error, IDOK).
extern int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// DeleteObject (GDI objects) of an object still selected into DCs, which
// only the software GDI has: it puts the stock default of its kind back
// into each of them first. Null: no DCs.
extern void (*deselectEverywhere)(HGDIOBJ obj);

// KERNEL's TestGetCounts counts the windows, which USER keeps; set by
// USER's window table. Null: 0.
extern int (*countWindows)();

// TestGetCounts counts the GDI objects and DCs; set by the object table.
// Null: none.
extern void (*countGdiObjects)(tagTESTCOUNTS *counts);

// KERNEL (_lreplace, the profile writer) completed a file and put it in
// place: an output, or the settings file. The page (kernel/pagefs.cpp) offers
// outputs as downloads and keeps both in the browser's storage. Null:
// nothing more.
extern void (*fileCompleted)(const char *path, bool output);

// KERNEL wrote to the open file fd: false when the place the file is kept
// cannot hold it as it now stands (the page's folder, once the browser's
// storage for the page is full). KERNEL then takes the write's growth back
// and reports a full disk. Null: every write is kept.
extern bool (*writeKept)(int fd);

// GDI's font mapper found no face at hand for a character: the path of a
// font file that may have it, brought in now (the page fetches its
// fallback face the first time one is needed); null when there is none.
// Null hook: no face is brought.
extern const char *(*fetchFaceFor)(uint32_t cp);

// The font mapper is about to start fontconfig, which looks for the
// outline faces once: the page's display first brings the faces its
// first download left out (and waits for them). Null: they are there.
extern void (*bringFaces)();

// RealizePalette asks whether a window's DC realises as the foreground:
// its top-level window is the active one. Set by USER. Null: every DC
// realises as the foreground (no other window can be).
extern bool (*isForegroundWindow)(HWND hwnd);

// The system palette changed as `realizing` realised its palette: every
// top-level window is sent WM_PALETTECHANGED. Set by USER. Null: nothing.
extern void (*systemPaletteChanged)(HWND realizing);

// Files dropped at screen point (x, y) on top-level window `top` (0:
// whichever is at the point), as shell::DropFiles posts them. Set by
// SHELL. Null: no drop is taken.
extern bool (*dropFiles)(HWND top, int x, int y,
                         const std::vector<std::string> &files);

// Whether a drop on the display's window `window` at (x, y) would be
// taken now (a window gone since counts as none), as shell::WouldTakeDrop
// tells. Set by SHELL. Null: no.
extern bool (*wouldTakeDrop)(uintptr_t window, int x, int y);

} // namespace win16::hooks
