/*
 * win16ext.h - what this platform adds to the Windows 3.1 API.
 *
 * Each name here is either our own or a later Windows' name that the 3.1
 * headers lacked; each says why the program or the platform needs it.
 * win16.h includes this header at its end, so code written against
 * win16.h sees these too; code that uses one may include it by name to
 * say so.
 */
#ifndef WIN16_WIN16EXT_H
#define WIN16_WIN16EXT_H

#include "windef.h"

/* --------------------------------------------------------------- KERNEL */

/* The longest path the platform's file calls accept, terminating NUL
 * included: Linux paths are far longer than 3.1's 128 bytes, and callers
 * size their path buffers by it. */
#define WIN16_MAX_PATH 4096

/* A file replaced in one step, so that a failed write never destroys it
 * (3.1 has no such calls; the engine's writer needs them). */

/* Creates a new, empty file in the folder of the file that lpszTarget
 * names (for a symlink, its final target's folder), opened for reading
 * and writing, and puts the new file's name into lpszTempName, a buffer
 * of WIN16_MAX_PATH bytes. The file gets the owner, group and permission
 * bits of an existing target, or 0666 less the umask. The folder is held
 * open until _lreplace or _lremove, which work in it wherever it moves.
 * HFILE_ERROR when the target exists but is not a regular file or may not
 * be written, when its owner cannot be kept, when it is a symlink that
 * leads nowhere or that another user planted in a sticky folder anyone
 * may write, or when the folder takes no new file. When the file will
 * replace one, _lclose flushes it to disk. */
HFILE _lcreattemp(LPCSTR lpszTarget, LPSTR lpszTempName);
/* Puts the closed file lpszTempName, made by _lcreattemp for the same
 * lpszTarget, in the target's place by a rename (a symlink's final target
 * is replaced and the link kept), and flushes the folder when a file was
 * replaced. 0, or HFILE_ERROR with nothing changed. */
HFILE _lreplace(LPCSTR lpszTempName, LPCSTR lpszTarget);
/* Removes a file, so that a temporary file of a failed write is not left
 * behind (3.1 removes through OpenFile, which we do not provide); one made
 * by _lcreattemp may still be open, and is then not flushed when closed.
 * 0, or HFILE_ERROR. */
HFILE _lremove(LPCSTR lpszPathName);
/* Removes every file _lcreattemp made that is not yet in place or removed.
 * Safe in a signal handler, so that a program ended by Ctrl+C or by its
 * parent's end leaves no temporary file behind (3.1 programs were never
 * ended so). */
void _lremovetempfiles(void);

/* Makes the folder lpszPath and the missing folders above it, as mkdir -p
 * does, each made with uMode less the umask (3.1 has only MS-DOS's mkdir,
 * one level at a time; the converter's -o and the settings folder need
 * whole paths). The path is walked one folder at a time, each made and
 * opened relative to the one before, and a symlink on the way is followed
 * under the same rule as _lcreattemp's: not when another user planted it
 * in a sticky folder anyone may write. 0 when the folder exists at the
 * end, or HFILE_ERROR with errno saying why (ENOTDIR when something else
 * stands in its place, EACCES for a link refused). */
HFILE _lmkdir(LPCSTR lpszPath, UINT uMode);

/* The user's folders, one rule for the file dialogs and the program (3.1
 * had one disk and no users). The home is $HOME when it is an absolute
 * path, else the user's entry in the password file, else "/"; the
 * configuration folder is $XDG_CONFIG_HOME when it is an absolute path,
 * else the home's ".config". Each gives the path's length, or 0 with ""
 * in the buffer when it does not fit in cbBuffer bytes. */
int GetUserHomeFolder(LPSTR lpszBuffer, int cbBuffer);
int GetUserConfigFolder(LPSTR lpszBuffer, int cbBuffer);
/* Whether lpszPath is a folder in which the user who runs the program may
 * make files, so that a program can choose where to keep its own. */
BOOL IsFolderWritable(LPCSTR lpszPath);

/* GlobalFlags of a handle that names no block (a later Windows' name):
 * tells a stale handle from a block with no flags. */
#define GMEM_INVALID_HANDLE 0x8000

/* ------------------------------------------------------------------ GDI */

/* Bytes in one row of a DIB's pixels: width x bits per pixel, rounded up
 * to whole 32-bit words (the product plus 31, shifted right by 3, the two
 * low bits cleared). Worked in 64 bits, where no width and bit count of a
 * header overflow: the one row rule of the engine, the GDI, the tests and
 * the benchmarks. */
static inline long long DibRowBytes(long long width, int bitCount) {
  return ((width * bitCount + 31) >> 3) & ~3LL;
}

/* GetNearestPaletteIndex of a handle that names no palette, so that the
 * caller can tell it from index 0. */
#define PALETTE_INDEX_INVALID 0xFFFF

/* The kinds of object in the GDI object table (later Windows' names), so
 * that the platform and its tests can say which kind a handle names. */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_ICON 32 /* our own: icons and cursors live in the same table */

/* ----------------------------------------------------------------- USER */

/* Whether a resource name is a number made by MAKEINTRESOURCE (a later
 * Windows' macro): the loaders take both kinds of name. */
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

/* The mouse wheel (from later Windows), so that list boxes, open
 * drop-down lists and windows with a scroll bar scroll with it, three
 * lines a notch: wParam is the signed wheel delta (120 per notch, positive
 * away from the user), lParam the screen point. It goes to the focus;
 * DefWindowProc scrolls a window's own bar or passes it to the parent, so
 * a 3.1 program that never heard of it is unaffected. The mouse messages'
 * range ends at it, so that message filters take it. */
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WHEEL_DELTA 120

/* WM_KEYDOWN / WM_SYSKEYDOWN lParam: bit 29 is set while Alt is down.
 * A name for the bit, so that key handlers do not spell it out. */
#define KF_ALTDOWN_LPARAM 0x20000000L

/* The check and push states of BM_GETCHECK and BM_GETSTATE (later
 * Windows' names), so that buttons and dialogs name them. */
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 4
#define BST_FOCUS 8

/* A dialog template's request for the flat look with a normal-weight font
 * (a later Windows' style); without it dialogs write in bold, as 3.1's
 * did. The dialog manager reads it. */
#define DS_3DLOOK 0x0004L

/* A window procedure's pointer: GWL_WNDPROC's 32 bits cannot hold one
 * here, so windows are subclassed through these. */
WNDPROCPTR GetWindowProc(HWND hwnd);
WNDPROCPTR SetWindowProc(HWND hwnd, WNDPROCPTR proc);

/* The screen's size in device pixels, LOWORD the width and HIWORD the
 * height. SM_CXSCREEN and SM_CYSCREEN give the logical screen, which is
 * smaller when the display draws each pixel magnified (a 3840 x 2160
 * screen at scale 2 is 1920 x 1080 to them); "Screen Size" needs the
 * real one. */
DWORD GetScreenPixelSize(void);

#endif /* WIN16_WIN16EXT_H */
