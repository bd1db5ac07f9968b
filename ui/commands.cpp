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

// Drops a drive letter with its colon and every folder; what is left is
// the name with its extension, exactly as written.
LPCSTR GetFileNamePart(LPCSTR lpszPath) {
  LPCSTR lpszName;
  LPCSTR p;

  lpszName = lpszPath;
  if (lpszName[0] != '\0' && lpszName[1] == ':')
    lpszName += 2;
  for (p = lpszName; *p; p++) {
    if (*p == '\\' || *p == '/')
      lpszName = p + 1;
  }
  return lpszName;
}

void SelectBitmap(HWND hwnd) {
  char szPath[PATH_BUFFER_SIZE];
  char szLabel[LABEL_BUFFER_SIZE];
  LPBITMAPINFOHEADER lpbi;
  HCURSOR hcurSave;
  UINT code;
  int nLen;

  if (!GetOpenBitmapName(hwnd, szPath, sizeof szPath))
    return; // cancelled: the current image stays

  FreeDIB();
  g_bImageLoaded = 0;

  hcurSave = SetCursor(LoadCursor(0, IDC_WAIT));
  code     = ReadDIBFile(hwnd, szPath, &g_Image);
  SetCursor(hcurSave);

  if (code != DIB_OK) {
    ShowResultCode(hwnd, code);
    SetDlgItemText(hwnd, IDC_BITMAPNAME, "");
    EnableWindow(GetDlgItem(hwnd, IDC_SHRINKEXPAND), FALSE);
  } else {
    lstrcpy(szLabel, GetFileNamePart(szPath));
    nLen = lstrlen(szLabel);

    lpbi = (LPBITMAPINFOHEADER)GlobalLock(g_Image.hInfo);
    wsprintf(szLabel + nLen, " (%u x %u)", (UINT)(WORD)lpbi->biWidth,
             (UINT)(WORD)lpbi->biHeight);
    GlobalUnlock(g_Image.hInfo);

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
