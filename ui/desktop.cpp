/*
 * desktop.cpp - files that come from the desktop rather than the Open
 * dialog: the one named on the command line ("Open with" in a file
 * manager) and those dropped on the main window. Both load as if chosen
 * with "Select Bitmap".
 */
#include "vestrola.h"

// Stores one character of an argument, or notes that it does not fit.
static void PutArgChar(LPSTR lpszArg, int nSize, int *lpnLen, BOOL *lpbFits,
                       char c) {
  if (*lpnLen < nSize - 1)
    lpszArg[(*lpnLen)++] = c;
  else
    *lpbFits = FALSE;
}

LPCSTR GetCmdLineArg(LPCSTR lpszLine, LPSTR lpszArg, int nSize, BOOL *lpbFits) {
  LPCSTR p;
  BOOL bQuoted;
  int nLen;
  int nSlashes;
  int i;

  nLen     = 0;
  bQuoted  = FALSE;
  *lpbFits = TRUE;

  p = lpszLine;
  while (*p == ' ' || *p == '\t')
    p++;
  if (*p == '\0')
    return NULL;

  while (*p != '\0' && (bQuoted || (*p != ' ' && *p != '\t'))) {
    if (*p == '\\') {
      // Backslashes are themselves except in front of a quote, where
      // each pair is one backslash and an odd one makes the quote text.
      for (nSlashes = 0; p[nSlashes] == '\\'; nSlashes++)
        ;
      if (p[nSlashes] != '"') {
        for (i = 0; i < nSlashes; i++)
          PutArgChar(lpszArg, nSize, &nLen, lpbFits, '\\');
        p += nSlashes;
        continue;
      }
      for (i = 0; i < nSlashes / 2; i++)
        PutArgChar(lpszArg, nSize, &nLen, lpbFits, '\\');
      p += nSlashes;
      if (nSlashes % 2) {
        PutArgChar(lpszArg, nSize, &nLen, lpbFits, '"');
        p++;
      }
      continue;
    }
    if (*p == '"') {
      bQuoted = !bQuoted;
      p++;
      continue;
    }
    PutArgChar(lpszArg, nSize, &nLen, lpbFits, *p);
    p++;
  }

  if (nSize > 0)
    lpszArg[nLen] = '\0';
  return p;
}

// Only the first argument counts; an empty one names no file.
void OpenCmdLineFile(HWND hwnd, LPCSTR lpCmdLine) {
  char szPath[PATH_BUFFER_SIZE];
  BOOL bFits;

  if (!lpCmdLine || !GetCmdLineArg(lpCmdLine, szPath, sizeof szPath, &bFits) ||
      szPath[0] == '\0')
    return;

  // A name too long to open cannot be the file the user meant: say so,
  // and keep what is loaded.
  if (!bFits) {
    ShowResultCode(hwnd, DIB_ERR_OPEN);
    return;
  }
  LoadBitmapFile(hwnd, szPath);
}

void OpenDroppedFile(HWND hwnd, HDROP hDrop) {
  char szPath[PATH_BUFFER_SIZE];
  UINT nLen;

  // A drop posted before a box of ours opened must not start a second
  // command inside the box's: while the window is disabled it is let go.
  if (!IsWindowEnabled(hwnd) || DragQueryFile(hDrop, 0xFFFF, NULL, 0) == 0) {
    DragFinish(hDrop);
    return;
  }

  nLen = DragQueryFile(hDrop, 0, NULL, 0);
  if (nLen < sizeof szPath)
    DragQueryFile(hDrop, 0, szPath, sizeof szPath);
  // Released before the load, whose boxes run message loops of their own.
  DragFinish(hDrop);

  if (nLen >= sizeof szPath) {
    ShowResultCode(hwnd, DIB_ERR_OPEN);
    return;
  }
  LoadBitmapFile(hwnd, szPath);
}
