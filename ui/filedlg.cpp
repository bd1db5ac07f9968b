/*
 * filedlg.cpp - the Open and Save As dialogs that ask for the bitmap to
 * load and the file to write.
 *
 * Both work on the one static OPENFILENAME, so the filter index that a
 * dialog writes back preselects the pattern in the next dialog of either
 * kind. No initial folder is given and the current directory is allowed
 * to change, so each dialog opens where the last one was left.
 */
#include "vestrola.h"

OPENFILENAME g_ofn;

const char g_szFilter[] = "BMP Files (*.BMP)\0*.BMP\0"
                          "All Files (*.*)\0*.*\0";

BOOL g_bFirstOpen = TRUE;

// The fields both dialogs set alike; the rest stay as the last dialog
// left them.
void PrepareFileDialog(HWND hwnd, LPSTR lpszFile, int16_t nSize,
                       DWORD dwFlags) {
  lpszFile[0] = '\0'; // the dialog starts with an empty name

  // Our structure holds pointers, so its size is not the 16-bit one.
  g_ofn.lStructSize       = sizeof(OPENFILENAME);
  g_ofn.hwndOwner         = hwnd;
  g_ofn.lpstrFilter       = g_szFilter;
  g_ofn.lpstrCustomFilter = NULL;
  g_ofn.lpstrFile         = lpszFile;
  g_ofn.nMaxFile          = (DWORD)(LONG)nSize;
  g_ofn.lpstrFileTitle    = NULL;
  g_ofn.lpstrInitialDir   = NULL;
  g_ofn.lpstrTitle        = NULL;
  g_ofn.Flags             = dwFlags;
  g_ofn.lpstrDefExt       = NULL;
}

BOOL GetOpenBitmapName(HWND hwnd, LPSTR lpszFile, int16_t nSize) {
  if (g_bFirstOpen) {
    g_bFirstOpen       = FALSE;
    g_ofn.nFilterIndex = 1; // "BMP Files (*.BMP)"
  }
  PrepareFileDialog(hwnd, lpszFile, nSize,
                    OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  return GetOpenFileName(&g_ofn);
}

// No default extension. An existing file is replaced only when the user
// says so: one Enter too many, or a click on the loaded picture in the
// list, must not destroy a picture.
BOOL GetSaveBitmapName(HWND hwnd, LPSTR lpszFile, int16_t nSize) {
  PrepareFileDialog(hwnd, lpszFile, nSize,
                    OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                        OFN_NOTESTFILECREATE | OFN_OVERWRITEPROMPT);
  return GetSaveFileName(&g_ofn);
}
