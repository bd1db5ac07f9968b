/*
 * winmain.cpp - Vestrola's entry point, its window class, the main
 * window's procedure and the set-up that follows the window's creation.
 *
 * The main window is a modeless dialog of the private class "Vestrola":
 * WNDPROC handles the messages listed below and gives every other one to
 * DefDlgProc, which supplies the dialog behaviour.
 */
#include "vestrola.h"

HINSTANCE g_hInstance;
HBRUSH g_hbrBackground;
RECT g_rcPreviewFrame;
RECT g_rcResFrame;
RECT g_rcImage;

static const char szAppName[] = "Vestrola";

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance,
                   LPSTR lpCmdLine, int nCmdShow) {
  HWND hwnd;
  MSG msg;
  WNDCLASS wndclass;
  int nStatus;

  // --help and --version answer without a window.
  nStatus = HandleCmdLineOptions(lpCmdLine);
  if (nStatus >= 0)
    return nStatus;

  // Every running copy is a process of its own, so hPrevInstance is 0 and
  // each copy registers the class for itself.
  if (!hPrevInstance) {
    wndclass.style         = 0;
    wndclass.lpfnWndProc   = WNDPROC;
    wndclass.cbClsExtra    = 0;
    wndclass.cbWndExtra    = DLGWINDOWEXTRA;
    wndclass.hInstance     = hInstance;
    wndclass.hIcon         = LoadIcon(hInstance, szAppName);
    wndclass.hCursor       = LoadCursor(0, IDC_ARROW);
    wndclass.hbrBackground = 0;
    wndclass.lpszMenuName  = NULL;
    wndclass.lpszClassName = szAppName;

    if (!RegisterClass(&wndclass))
      return 1;
  }

  hwnd = CreateDialog(hInstance, szAppName, 0, NULL);
  if (!hwnd)
    return 1;

  InitMainDialog(hwnd);

  // The window has no maximised form.
  ShowWindow(hwnd, nCmdShow == SW_SHOWMAXIMIZED ? SW_SHOW : nCmdShow);
  UpdateWindow(hwnd);

  // A file named on the command line ("Open with" on the desktop) loads
  // as if chosen with Select Bitmap, once the window is there to show it.
  OpenCmdLineFile(hwnd, lpCmdLine);

  // IsDialogMessage translates the keys it takes, so there is no
  // TranslateMessage step.
  while (GetMessage(&msg, 0, 0, 0)) {
    if (!IsDialogMessage(hwnd, &msg))
      DispatchMessage(&msg);
  }
  return msg.wParam;
}

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HMENU hMenu;
  HBITMAP hbm;
  LRESULT lResult;

  switch (message) {
  case WM_CREATE:
    g_hInstance = ((LPCREATESTRUCT)lParam)->hInstance;

    // The settings path comes first: RestoreWindowPos and InitMainDialog
    // read the file.
    BuildIniFileName(g_hInstance);

    hbm             = LoadBitmap(g_hInstance, "Background");
    g_hbrBackground = CreatePatternBrush(hbm);
    DeleteObject(hbm); // the brush keeps its own copy of the pattern

    hMenu = GetSystemMenu(hwnd, FALSE);
    DeleteMenu(hMenu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(hMenu, SC_MAXIMIZE, MF_BYCOMMAND);
    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
    AppendMenu(hMenu, MF_STRING, IDM_ABOUT, "&About Vestrola...");

    RestoreWindowPos(hwnd);

    // Files dropped on the window load like a chosen one.
    DragAcceptFiles(hwnd, TRUE);
    return 0;

  case WM_DESTROY:
    DeleteObject(g_hbrBackground);
    FreeDIB();
    PostQuitMessage(0);
    return 0;

  case WM_PAINT:
    PaintMainWindow(hwnd);
    return 0;

  case WM_CLOSE:
    // Every way of closing arrives here, so every close saves.
    SaveSettings(hwnd);
    DestroyWindow(hwnd);
    return 0;

  case WM_ERASEBKGND:
    return EraseMainBackground(hwnd, (HDC)wParam);

  case WM_ENDSESSION:
    if (wParam)
      SaveSettings(hwnd);
    return 0;

  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    return (LRESULT)GetStockObject(LTGRAY_BRUSH);

  case WM_COMMAND:
    if (DoCommand(hwnd, wParam))
      return 0;
    break;

  case WM_SYSCOMMAND:
    if (wParam == IDM_ABOUT) {
      ShowAboutBox(hwnd);
      return 0;
    }
    break;

  case WM_QUERYNEWPALETTE:
    if (QueryNewPalette(hwnd, &lResult))
      return lResult;
    break;

  case WM_DROPFILES:
    OpenDroppedFile(hwnd, (HDROP)wParam);
    return 0;

  case WM_PALETTECHANGED:
    if (PaletteChanged(hwnd, (HWND)wParam))
      return 0;
    break;
  }
  return DefDlgProc(hwnd, message, wParam, lParam);
}

// Takes the frames' places from the two placeholder controls, which go,
// and checks the radio button of the saved output size.
void InitMainDialog(HWND hDlg) {
  GetControlRect(hDlg, IDC_PREVIEWFRAME, &g_rcPreviewFrame, TRUE);
  GetControlRect(hDlg, IDC_RESFRAME, &g_rcResFrame, TRUE);

  CopyRect(&g_rcImage, &g_rcPreviewFrame);
  InflateRect(&g_rcImage, -8, -8);

  g_nOutputSize = ReadOutputSize();
  CheckRadioButton(hDlg, IDC_RES640, IDC_RESSCREEN, IDC_RES640 + g_nOutputSize);
}

void GetControlRect(HWND hDlg, int nID, LPRECT lpRect, BOOL bDestroy) {
  POINT pt;

  GetWindowRect(GetDlgItem(hDlg, nID), lpRect);

  pt.x = lpRect->left;
  pt.y = lpRect->top;
  ScreenToClient(hDlg, &pt);
  lpRect->left = pt.x;
  lpRect->top  = pt.y;

  pt.x = lpRect->right;
  pt.y = lpRect->bottom;
  ScreenToClient(hDlg, &pt);
  lpRect->right  = pt.x;
  lpRect->bottom = pt.y;

  if (bDestroy)
    DestroyWindow(GetDlgItem(hDlg, nID));
}
