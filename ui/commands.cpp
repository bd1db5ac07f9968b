/*
 * commands.cpp - the main window's commands: the output-size radio
 * buttons, "Select Bitmap", "Shrink/Expand" and Esc.
 *
 * The label, the "Shrink/Expand" button and the preview follow the
 * loaded image: g_bImageLoaded is 0 from the moment the old image is
 * released until a new one has loaded, so the paint and palette messages
 * that modal boxes deliver meanwhile never touch released objects.
 */
#include "vestrola.h"

#include <string.h>

int16_t g_nOutputSize;

// Entry 4 ("Screen Size") is filled from the screen's real pixel size just
// before each conversion that uses it: a wallpaper for a magnified (HiDPI)
// display still needs every device pixel, not the logical metrics.
OUTPUTSIZE g_OutputSizes[OUTPUT_SIZE_COUNT] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {0, 0},
};

// Notifications are not looked at: every one counts as its command.
BOOL DoCommand(HWND hwnd, WPARAM wParam) {
  if (wParam == IDC_SHRINKEXPAND) {
    ShrinkExpand(hwnd);
    return TRUE;
  }
  if (wParam > IDC_SHRINKEXPAND)
    return FALSE;
  if (wParam == IDC_SELECTBITMAP) {
    SelectBitmap(hwnd);
    return TRUE;
  }
  if (wParam >= IDC_RES640 && wParam <= IDC_RESSCREEN) {
    CheckRadioButton(hwnd, IDC_RES640, IDC_RESSCREEN, wParam);
    g_nOutputSize = (int16_t)(wParam - IDC_RES640);
    return TRUE; // saved when the window closes
  }
  if (wParam == IDCANCEL) {
    // Esc minimises; the window closes only through WM_CLOSE.
    ShowWindow(hwnd, SW_MINIMIZE);
    return TRUE;
  }
  return FALSE;
}

// A code the table does not know still gets a box, with the last text.
void ShowResultCode(HWND hwnd, UINT code) {
  if (code >= DIB_ERR_COUNT)
    code = DIB_ERR_COUNT - 1;
  MessageBox(hwnd, g_szErrorText[code], g_szErrorText[0], MB_OK);
}

// Drops every folder; what is left is the name with its extension,
// exactly as written. Only '/' separates folders on Linux: a colon or a
// backslash is part of a Linux name ("a:holiday.bmp"); on Windows they
// end a drive or a folder as in 3.1.
LPCSTR GetFileNamePart(LPCSTR lpszPath) {
  LPCSTR lpszName;
  LPCSTR p;

  lpszName = lpszPath;
  for (p = lpszName; *p; p++) {
#ifdef _WIN32
    if (*p == '/' || *p == '\\' || *p == ':')
#else
    if (*p == '/')
#endif
      lpszName = p + 1;
  }
  return lpszName;
}

// Width of a text in the label's font, in pixels.
static int LabelTextWidth(HDC hdc, LPCSTR lpsz, int cb) {
  return (int)LOWORD(GetTextExtent(hdc, lpsz, cb));
}

// Builds "NAME (W x H)" into lpszLabel so that it fits on the label's one
// line: a name too long for it loses characters from its middle, which
// become "...", while its extension and the size stay whole. Linux names
// are far longer than the 8.3 names the label was made for, and the size
// is what the user reads it for. The cut falls between UTF-8 characters.
void BuildLabelText(HWND hwndLabel, LPCSTR lpszName, LPCSTR lpszSize,
                    LPSTR lpszLabel) {
  static const char szDots[] = "...";
  char szTry[LABEL_BUFFER_SIZE];
  RECT rc;
  HDC hdc;
  HFONT hFont;
  HGDIOBJ hOld;
  LPCSTR lpszExt;
  LPCSTR p;
  int nStem, nKeep, nHead, nTail, nStarts;
  int anStart[LABEL_BUFFER_SIZE];

  lstrcpy(lpszLabel, lpszName);
  lstrcat(lpszLabel, lpszSize);
  szTry[0] = '\0';
  if (!hwndLabel)
    return;
  GetClientRect(hwndLabel, &rc);
  hdc = GetDC(hwndLabel);
  if (!hdc)
    return;
  hFont = (HFONT)SendMessage(hwndLabel, WM_GETFONT, 0, 0);
  hOld  = hFont ? SelectObject(hdc, hFont) : 0;

  if (LabelTextWidth(hdc, lpszLabel, lstrlen(lpszLabel)) > rc.right) {
    lpszExt = NULL;
    for (p = lpszName; *p; p++)
      if (*p == '.')
        lpszExt = p;
    if (!lpszExt || lpszExt == lpszName)
      lpszExt = lpszName + lstrlen(lpszName); // no extension to keep
    nStem = (int)(lpszExt - lpszName);
    // Where each character of the stem starts (UTF-8 lead bytes).
    nStarts = 0;
    for (int i = 0; i < nStem; i++)
      if (((unsigned char)lpszName[i] & 0xC0) != 0x80)
        anStart[nStarts++] = i;
    anStart[nStarts] = nStem;
    // Fewer and fewer characters, half from the start and half from the
    // end, until the text fits; with none left it is "...ext (size)".
    for (nKeep = nStarts - 1; nKeep >= 0; nKeep--) {
      nHead = anStart[(nKeep + 1) / 2];
      nTail = nStem - anStart[nStarts - nKeep / 2];
      // "..." for one character can be longer than the whole name was.
      if (nHead + 3 + lstrlen(lpszExt - nTail) + lstrlen(lpszSize) >=
          LABEL_BUFFER_SIZE)
        continue;
      memcpy(szTry, lpszName, (size_t)nHead);
      lstrcpy(szTry + nHead, szDots);
      lstrcat(szTry, lpszExt - nTail); // the stem's end, then the extension
      lstrcat(szTry, lpszSize);
      if (LabelTextWidth(hdc, szTry, lstrlen(szTry)) <= rc.right || nKeep == 0)
        break;
    }
    if (szTry[0])
      lstrcpy(lpszLabel, szTry);
  }

  if (hOld)
    SelectObject(hdc, hOld);
  ReleaseDC(hwndLabel, hdc);
}

void SelectBitmap(HWND hwnd) {
  char szPath[PATH_BUFFER_SIZE];

  if (!GetOpenBitmapName(hwnd, szPath, sizeof szPath))
    return; // cancelled: the current image stays

  LoadBitmapFile(hwnd, szPath);
}

// Everything a chosen file goes through, whether it came from the Open
// dialog, the command line or a drop.
void LoadBitmapFile(HWND hwnd, LPCSTR lpszPath) {
  char szLabel[LABEL_BUFFER_SIZE];
  char szSize[24];
  LPBITMAPINFOHEADER lpbi;
  HCURSOR hcurSave;
  UINT code;

  FreeDIB();
  g_bImageLoaded = 0;

  hcurSave = SetCursor(LoadCursor(0, IDC_WAIT));
  code     = ReadDIBFile(hwnd, lpszPath, &g_Image);
  SetCursor(hcurSave);

  if (code != DIB_OK) {
    ShowResultCode(hwnd, code);
    SetDlgItemText(hwnd, IDC_BITMAPNAME, "");
    EnableWindow(GetDlgItem(hwnd, IDC_SHRINKEXPAND), FALSE);
  } else {
    lpbi = (LPBITMAPINFOHEADER)GlobalLock(g_Image.hInfo);
    wsprintf(szSize, " (%u x %u)", (UINT)(WORD)lpbi->biWidth,
             (UINT)(WORD)lpbi->biHeight);
    GlobalUnlock(g_Image.hInfo);
    BuildLabelText(GetDlgItem(hwnd, IDC_BITMAPNAME), GetFileNamePart(lpszPath),
                   szSize, szLabel);

    SetDlgItemText(hwnd, IDC_BITMAPNAME, szLabel);
    g_bImageLoaded = 1;
    EnableWindow(GetDlgItem(hwnd, IDC_SHRINKEXPAND), TRUE);
  }

  // After a failure this shows the empty frame.
  InvalidateRect(hwnd, &g_rcImage, FALSE);
}

void ShrinkExpand(HWND hwnd) {
  char szPath[PATH_BUFFER_SIZE];
  HCURSOR hcurSave;
  UINT code;

  // The button is disabled without an image; a command sent some other
  // way must not reach the released handles.
  if (!g_bImageLoaded)
    return;

  if (!GetSaveBitmapName(hwnd, szPath, sizeof szPath))
    return;

  // The screen may have changed since the last conversion.
  if (g_nOutputSize == OUTPUT_SIZE_SCREEN) {
    DWORD dwScreen                       = GetScreenPixelSize();
    g_OutputSizes[OUTPUT_SIZE_SCREEN].cx = (LONG)LOWORD(dwScreen);
    g_OutputSizes[OUTPUT_SIZE_SCREEN].cy = (LONG)HIWORD(dwScreen);
  }

  hcurSave = SetCursor(LoadCursor(0, IDC_WAIT));
  code = WriteScaledDIBFile(szPath, &g_Image, g_OutputSizes[g_nOutputSize].cx,
                            g_OutputSizes[g_nOutputSize].cy);
  SetCursor(hcurSave);

  // The image stays loaded whatever happened, so the user can try again.
  if (code != DIB_OK)
    ShowResultCode(hwnd, code);
}
