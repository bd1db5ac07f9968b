/*
 * about.cpp - the About box: the program's name in large red italic
 * letters inside an etched frame, the version and credit lines and OK,
 * on light grey. Opened from the main window's system menu.
 */
#include "vestrola.h"

RECT g_rcAboutFrame;
HFONT g_hAboutFont;
HPEN g_hAboutPen;

void ShowAboutBox(HWND hwnd) {
  FARPROC lpfnAbout;

  lpfnAbout = MakeProcInstance((FARPROC)ABOUTDLGPROC, g_hInstance);
  DialogBox(g_hInstance, "AboutBox", hwnd, (DLGPROC)lpfnAbout);
  FreeProcInstance(lpfnAbout);
}

// The title's font: the dialog's own, three times as high and wide, as
// italic Arial. Zero when it cannot be made; the title then keeps the
// dialog font.
static HFONT CreateTitleFont(HWND hDlg) {
  LOGFONT lf = {};
  HFONT hfontDlg;

  hfontDlg = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
  if (!hfontDlg || !GetObject(hfontDlg, sizeof lf, &lf))
    return 0;

  lstrcpy(lf.lfFaceName, "Arial");
  lf.lfHeight       = (int16_t)(lf.lfHeight * 3);
  lf.lfWidth        = (int16_t)(lf.lfWidth * 3);
  lf.lfItalic       = 1;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  return CreateFontIndirect(&lf);
}

BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  PAINTSTRUCT ps;
  HDC hdc;
  RECT rc;

  switch (message) {
  case WM_INITDIALOG:
    GetControlRect(hDlg, IDC_ABOUTFRAME, &g_rcAboutFrame, TRUE);

    // From the icon the template's place means little: centre instead.
    if (IsIconic(GetWindow(hDlg, GW_OWNER)))
      CenterWindow(hDlg);

    g_hAboutFont = CreateTitleFont(hDlg);
    if (g_hAboutFont)
      SendDlgItemMessage(hDlg, IDC_ABOUTTITLE, WM_SETFONT, (WPARAM)g_hAboutFont,
                         0);

    // The one version of the build, as --version and the package show it.
    SetDlgItemText(hDlg, IDC_ABOUTVERSION, "Version " VESTROLA_VERSION);

    g_hAboutPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    return TRUE;

  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    if (GetDlgCtrlID((HWND)LOWORD(lParam)) == IDC_ABOUTTITLE)
      SetTextColor((HDC)wParam, RGB(255, 0, 0));
    return (BOOL)GetStockObject(LTGRAY_BRUSH);

  case WM_ERASEBKGND:
    GetClientRect(hDlg, &rc);
    FillRect((HDC)wParam, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    return TRUE;

  case WM_PAINT:
    // Grey outline, then white one pixel right and down: the etched look.
    hdc = BeginPaint(hDlg, &ps);
    SelectObject(hdc, g_hAboutPen);
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, g_rcAboutFrame.left, g_rcAboutFrame.top,
              g_rcAboutFrame.right, g_rcAboutFrame.bottom);
    SelectObject(hdc, GetStockObject(WHITE_PEN));
    Rectangle(hdc, g_rcAboutFrame.left + 1, g_rcAboutFrame.top + 1,
              g_rcAboutFrame.right + 1, g_rcAboutFrame.bottom + 1);
    EndPaint(hDlg, &ps);
    return TRUE;

  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(hDlg, 0);
      return TRUE;
    }
    return FALSE;

  case WM_DESTROY:
    if (g_hAboutFont)
      DeleteObject(g_hAboutFont);
    DeleteObject(g_hAboutPen);
    return TRUE;
  }
  return FALSE;
}

// Arithmetic shifts on 16-bit values, so a window larger than the screen
// gets a negative place rounded toward minus infinity.
void CenterWindow(HWND hwnd) {
  RECT rc;
  int16_t x, y;

  GetWindowRect(hwnd, &rc);
  x = (int16_t)((int16_t)(GetSystemMetrics(SM_CXSCREEN) -
                          (rc.right - rc.left)) >>
                1);
  y = (int16_t)((int16_t)(GetSystemMetrics(SM_CYSCREEN) -
                          (rc.bottom - rc.top)) >>
                1);
  SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
