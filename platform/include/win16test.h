/*
 * win16test.h - the test interface of the Win16 stand-in.
 *
 * Not part of the Win16 API: tests use it to inject faults into the
 * KERNEL services, count what is left allocated, drive the headless
 * screen (input, pixels, size, colour mode) and step a program through
 * its message loops.
 */
#ifndef WIN16TEST_H
#define WIN16TEST_H

#include "win16.h"

/* ------------------------------------------------------ fault injection */

/* Makes the nth GlobalAlloc from now (1 = the next one) return 0.
 * 0 switches the fault off. One pending fault per kind. */
void TestFailGlobalAlloc(int nth);
/* Makes the nth _lread / _lwrite from now return `result` instead of
 * doing its transfer (0xFFFF for an error, or a short count, which then
 * is the number of bytes really transferred). 0 switches it off. Writes
 * count _lwrite and _hwrite alike; to _hwrite, 0xFFFF makes it return
 * HFILE_ERROR. */
void TestFailRead(int nth, UINT result);
void TestFailWrite(int nth, UINT result);
void TestClearFaults(void);

/* Makes GetModuleFileName report this path, as if the program had been
 * started from there (an installed copy, say). NULL: the real one. */
void TestSetModuleFileName(LPCSTR lpszPath);

/* Makes a profile writer wait at most this long for the writer before
 * it, instead of 2 seconds. 0: the 2 seconds again. */
void TestSetProfileLockWait(DWORD dwMilliseconds);

/* ----------------------------------------------------------- counting */

typedef struct tagTESTCOUNTS {
  int globalBlocks; /* live GlobalAlloc blocks */
  int globalLocks;  /* sum of all lock counts */
  int openFiles;    /* open HFILEs */
  int gdiObjects;   /* live non-stock GDI objects of every kind */
  int palettes;     /* live non-stock palettes */
  int pens;
  int brushes;
  int fonts;
  int bitmaps;
  int dcs;     /* DCs handed out and not yet released or deleted */
  int windows; /* live windows, children included */
} TESTCOUNTS;

void TestGetCounts(TESTCOUNTS *counts);

/* Call trace: while on, the KERNEL file and memory calls and the palette
 * calls append one line each ("_lopen", "_lread 14", "GlobalAlloc 0x42
 * 1064", "GlobalLock", "GlobalUnlock", "GlobalFree", "CreatePalette",
 * "DeleteObject", "GetStockObject 15", "_llseek", "_lclose", "_lcreat",
 * "_lwrite 14", "MessageBox"). The text is NUL-separated lines in a
 * buffer that the call returns and owns until the next TestTrace call. */
void TestTrace(BOOL bOn);
const char *TestTraceText(void); /* lines joined with '\n' */

/* ------------------------------------------------------- headless screen */

/* Colour modes of a screen. */
#define TEST_TRUECOLOR 0
#define TEST_PALETTE256 1

/* Chooses the headless screen before the first window exists, or resizes
 * it later (GetSystemMetrics follows at once). */
void TestUseHeadlessScreen(int cx, int cy, int colorMode);
void TestSetScreenSize(int cx, int cy);

/* Screen positions here (pixels read back, mouse input) are device
 * pixels: with WIN16_SCALE=N the headless screen shows each logical pixel
 * as N x N of them, and its size (headless:WxH, TestUseHeadlessScreen)
 * is in device pixels too. Client pixels are logical. */

/* Reads pixels as 0x00RRGGBB (COLORREF order is reversed: use
 * TestPixelToColorRef to compare with RGB()). */
DWORD TestGetScreenPixel(int x, int y);
DWORD TestGetClientPixel(HWND hwnd, int x, int y);
COLORREF TestPixelToColorRef(DWORD pixel);
/* Writes the whole screen as a 24-bit BMP file. */
BOOL TestSaveScreen(LPCSTR lpPath);

/* Input, as the user gives it: the messages then come through the queue.
 * Mouse positions are screen pixels. */
void TestMouseMove(int x, int y);
void TestMouseDown(int button, int x, int y); /* 0 left, 1 right, 2 middle */
void TestMouseUp(int button, int x, int y);
void TestClick(int x, int y); /* left down and up */
void TestDoubleClick(int x,
                     int y); /* two clicks within the double-click time */
void TestMouseWheel(int x, int y, int delta);
/* Keys: vk is a VK_ code; a key press is down then up. TestChar types
 * UTF-8 text as character input (each character as its own key press). */
void TestKeyDown(int vk);
void TestKeyUp(int vk);
void TestKeyPress(int vk);
void TestKeyPressWith(int vk, BOOL bShift, BOOL bCtrl, BOOL bAlt);
void TestTypeText(LPCSTR lpUtf8);
/* Drops nFiles files, named by the paths in lpPaths, at screen point
 * (x, y), as a file manager does: the window there, or its nearest
 * parent that accepts files, is posted WM_DROPFILES. */
void TestDropFiles(int x, int y, int nFiles, const LPCSTR *lpPaths);

/* The close request a window manager sends to a top-level window (its
 * close button, or Alt+F4 handled by the window manager). */
void TestCloseRequest(HWND hwnd);
/* What the display reports when another program's window takes the
 * keyboard focus (a click on it, the window manager's focus change). */
void TestOtherAppActivated(void);

/* Called whenever a message loop (also a nested modal one) would wait for
 * input: the test drives the program step by step from it (inject input,
 * read pixels, post WM_CLOSE ...). After the hook returns the loop looks
 * at its queue again; on the headless screen an empty queue calls the
 * hook again. NULL removes the hook. */
typedef void (*TESTIDLEHOOK)(void *lpData);
void TestSetIdleHook(TESTIDLEHOOK lpfnHook, void *lpData);

/* Delivers every message that is pending (posted, paint, timers due)
 * without waiting; for tests that drive windows without a loop. */
void TestPumpMessages(void);

/* Current cursor, for checks of the hourglass. */
HCURSOR TestGetCurrentCursor(void);
/* The cursor the headless screen shows: the stock cursors by name
 * ("arrow", "ibeam", "wait", "size", ...), a program's CURSOR resource by
 * its resource name, "" while none is shown. Valid until the next
 * SetCursor. */
LPCSTR TestGetScreenCursor(void);

/* The window under the keyboard focus of the display. */
HWND TestGetForegroundWindow(void);

/* ------------------------------------------ call trace: the exact lines */

/* TestTrace(TRUE) empties the trace and starts it; TestTrace(FALSE) stops
 * it and keeps what was collected. TestTraceText returns the lines joined
 * with '\n' (no '\n' after the last one; "" when empty), valid until the
 * next TestTrace or TestTraceText call. Each call is traced once, whether
 * it succeeds or fails. Lines, in printf terms:
 *   "_lopen"  "_lcreat"  "_llseek"  "_lclose"
 *   "_lread %u"  "_lwrite %u"        the count asked for
 *   "_hwrite %ld"
 *   "GlobalAlloc 0x%04X %lu"         flags, size: "GlobalAlloc 0x0042 1064"
 *   "GlobalLock"  "GlobalUnlock"  "GlobalFree"
 *   "CreatePalette"  "DeleteObject"  "MessageBox"
 *   "GetStockObject %d"              "GetStockObject 15"
 * Fault injection: a short count injected into _lread/_lwrite transfers
 * that many bytes (fewer at the end of the file) and returns the count
 * really transferred; 0xFFFF transfers nothing. A fault fires once. */

#endif /* WIN16TEST_H */
