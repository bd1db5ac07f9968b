/*
 * desktop.cpp - files that come from the desktop rather than the Open
 * dialog: the one named on the command line ("Open with" in a file
 * manager) and those dropped on the main window. Both load as if chosen
 * with "Select Bitmap".
 */
#include "vestrola.h"

#include <stdio.h>
#include <string.h>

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

static const char szUsage[] = "usage: vestrola [FILE]\n"
                              "       vestrola --help | --version\n";

int HandleCmdLineOptions(LPCSTR lpCmdLine) {
  char szArg[PATH_BUFFER_SIZE];
  LPCSTR p;
  BOOL bFits;

  for (p = lpCmdLine;
       p && (p = GetCmdLineArg(p, szArg, sizeof szArg, &bFits));) {
    if (strcmp(szArg, "--") == 0)
      break;
    if (szArg[0] != '-' || szArg[1] == '\0')
      continue;
    if (strcmp(szArg, "--help") == 0 || strcmp(szArg, "-h") == 0) {
      printf("%s"
             "Shows the Vestrola window, with FILE (a BMP file) loaded when it "
             "is named.\n"
             "A FILE whose name begins with '-' comes after '--'.\n"
             "\n"
             "  -h, --help     print this help and exit\n"
             "      --version  print the version and exit\n"
             "\n"
             "WIN16_DISPLAY chooses the display (sdl, sdl:x8, headless, "
             "headless:WxH,\n"
             "headless:WxHx8) and WIN16_SCALE (1 to 4) the scale of a HiDPI "
             "screen.\n"
             "See vestrola(1).\n",
             szUsage);
      return 0;
    }
    if (strcmp(szArg, "--version") == 0) {
      printf("vestrola %s\n", VESTROLA_VERSION);
      return 0;
    }
    fprintf(stderr, "vestrola: unknown option '%s'\n%s", szArg, szUsage);
    return 64;
  }
  return -1;
}

// Only the first argument counts (the one after "--" when it leads); an
// empty one names no file.
void OpenCmdLineFile(HWND hwnd, LPCSTR lpCmdLine) {
  char szPath[PATH_BUFFER_SIZE];
  LPCSTR p;
  BOOL bFits;

  if (!lpCmdLine)
    return;
  p = GetCmdLineArg(lpCmdLine, szPath, sizeof szPath, &bFits);
  if (p && strcmp(szPath, "--") == 0)
    p = GetCmdLineArg(p, szPath, sizeof szPath, &bFits);
  if (!p || szPath[0] == '\0')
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
