// hooks.h - calls from win16_base (KERNEL and the GDI objects, linked
// without a window system into the engine tools) up into the window
// system. Only such calls are hooks: parts that are always linked together
// call each other directly. Each hook is null until its one owner sets it
// (from a static initializer, or the page's display when it starts);
// callers fall back as noted.
#pragma once

#include "win16.h"

#include <cstdint>

namespace win16::hooks {

// The windowed MessageBox (msgbox/msgbox.cpp): MessageBox itself is in
// win16_base, which vestrola-convert links without a window system.
// Null: the console form (msgbox/console.cpp: standard error, IDOK).
extern int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// DeleteObject (GDI objects) of an object still selected into DCs, which
// only the window system's GDI has: it puts the stock default of its
// kind back into each of them first. Null: no DCs.
extern void (*deselectEverywhere)(HGDIOBJ obj);

// KERNEL's TestGetCounts counts the windows, which USER keeps; set by
// USER's window table. Null: 0.
extern int (*countWindows)();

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
// A hook because the GDI is also built without any display (its tests),
// and only the page's display can bring a face.
extern const char *(*fetchFaceFor)(uint32_t cp);

// The font mapper is about to start fontconfig, which looks for the
// outline faces once: the page's display first brings the faces its
// first download left out (and waits for them). Null: they are there.
extern void (*bringFaces)();

} // namespace win16::hooks
