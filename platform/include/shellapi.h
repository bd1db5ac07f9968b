/*
 * shellapi.h - SHELL: files dropped on a window.
 */
#ifndef WIN16_SHELLAPI_H
#define WIN16_SHELLAPI_H

#include "windef.h"

/* ========================================================== SHELL calls */

/* Files dropped on a window: a window that accepts them (DragAcceptFiles,
 * which sets WS_EX_ACCEPTFILES) is posted WM_DROPFILES with the drop's
 * handle in wParam. The receiver reads the names with DragQueryFile and
 * releases the handle with DragFinish. (The message and the style, USER's
 * names, are in winuser.h.) */
typedef HANDLE HDROP;

void DragAcceptFiles(HWND hwnd, BOOL fAccept);
/* iFile 0xFFFF: the number of files. lpszFile NULL: the length of name
 * iFile, without its NUL. Otherwise copies name iFile, cut to cb - 1
 * characters and NUL-terminated, and returns the characters copied; 0 for
 * an index past the last file or a handle that names no drop. */
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb);
/* The pointer's position at the drop, in the receiving window's client
 * coordinates; TRUE when it was inside the client area. */
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);

#endif /* WIN16_SHELLAPI_H */
