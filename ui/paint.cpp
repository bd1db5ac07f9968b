/*
 * paint.cpp - the main window's look: the dotted light-grey background,
 * the two sunken frames, the preview of the loaded picture and the
 * palette messages that keep its colours right.
 */
#include "vestrola.h"

// A sunken light-grey frame filling the rectangle: dark grey on the left
// and top, white on the right and bottom. Line end points are not drawn,
// so the lower-right corner is white and the other three dark grey. The
// white pen stays selected.
void Draw3DFrame(HDC hdc, LPCRECT lpRect) {
  HPEN hpen;

  FillRect(hdc, lpRect, (HBRUSH)GetStockObject(LTGRAY_BRUSH));

  hpen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  SelectObject(hdc, hpen);
  MoveTo(hdc, lpRect->left, lpRect->bottom - 1);
  LineTo(hdc, lpRect->left, lpRect->top);
  LineTo(hdc, lpRect->right, lpRect->top);

  DeleteObject(SelectObject(hdc, GetStockObject(WHITE_PEN)));
  MoveTo(hdc, lpRect->right - 1, lpRect->top + 1);
  LineTo(hdc, lpRect->right - 1, lpRect->bottom - 1);
  LineTo(hdc, lpRect->left, lpRect->bottom - 1);
}

// Both frames are drawn whole every time; the update region clips them.
// The picture is stretched to fill g_rcImage in both directions, so its
// proportions are not kept.
void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc;
  HCURSOR hcurSave;
  LPBITMAPINFO lpbi;
  void *lpBits;

  hdc = BeginPaint(hwnd, &ps);

  Draw3DFrame(hdc, &g_rcPreviewFrame);
  Draw3DFrame(hdc, &g_rcResFrame);

  if (g_bImageLoaded) {
    hcurSave = SetCursor(LoadCursor(0, IDC_WAIT));

    SelectPalette(hdc, g_Image.hPalette, FALSE);
    RealizePalette(hdc);

    lpbi   = (LPBITMAPINFO)GlobalLock(g_Image.hInfo);
    lpBits = GlobalLock(g_Image.hBits);

    SetStretchBltMode(hdc, COLORONCOLOR);
    StretchDIBits(
        hdc, g_rcImage.left, g_rcImage.top, g_rcImage.right - g_rcImage.left,
        g_rcImage.bottom - g_rcImage.top, 0, 0, (WORD)lpbi->bmiHeader.biWidth,
        (WORD)lpbi->bmiHeader.biHeight, lpBits, lpbi, DIB_RGB_COLORS, SRCCOPY);

    GlobalUnlock(g_Image.hBits);
    GlobalUnlock(g_Image.hInfo);
    SetCursor(hcurSave);
  }

  EndPaint(hwnd, &ps);
}

// The pattern starts at the client area's upper-left pixel wherever the
// window stands, so the dots keep their place beside the controls.
LRESULT EraseMainBackground(HWND hwnd, HDC hdc) {
  RECT rc;
  POINT pt;

  GetClientRect(hwnd, &rc);
  UnrealizeObject(g_hbrBackground);
  pt.x = 0;
  pt.y = 0;
  ClientToScreen(hwnd, &pt);
  SetBrushOrg(hdc, pt.x, pt.y);
  FillRect(hdc, &rc, g_hbrBackground);
  return 1;
}

BOOL QueryNewPalette(HWND hwnd, LRESULT *lpResult) {
  HDC hdc;
  UINT nChanged;

  if (!g_bImageLoaded)
    return FALSE;

  hdc = GetDC(hwnd);
  SelectPalette(hdc, g_Image.hPalette, FALSE);
  nChanged = RealizePalette(hdc);
  if (nChanged)
    InvalidateRect(hwnd, &g_rcImage, FALSE);
  ReleaseDC(hwnd, hdc);

  *lpResult = (LRESULT)(DWORD)nChanged;
  return TRUE;
}

// Another window changed the system palette: take what is left of it.
BOOL PaletteChanged(HWND hwnd, HWND hwndChanger) {
  HDC hdc;

  if (hwndChanger == hwnd || !g_bImageLoaded)
    return FALSE;

  hdc = GetDC(hwnd);
  SelectPalette(hdc, g_Image.hPalette, FALSE);
  if (RealizePalette(hdc))
    InvalidateRect(hwnd, &g_rcImage, FALSE);
  ReleaseDC(hwnd, hdc);
  return TRUE;
}
