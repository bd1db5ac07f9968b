// sdl_smoke.cpp - opens a real window on the SDL display, paints known
// colours, moves, minimizes, restores and closes it, reading the screen
// back through the X server (ImageMagick's import) at each step.
// Run by sdl_smoke.sh under Xvfb; exits 0 when everything was seen.
#include "win16.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_failures = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Lets the loop and the X server settle for a while.
void Pump(int ms) {
  DWORD end = GetTickCount() + DWORD(ms);
  MSG m;
  while (int32_t(GetTickCount() - end) < 0) {
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    SetTimer(0, 0, 10, nullptr);
    WaitMessage();
  }
}

// The colour of one screen pixel as the X server has it.
unsigned long ScreenPixel(int x, int y) {
  std::string cmd = "import -window root -crop 1x1+" + std::to_string(x) + "+" +
                    std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return ~0ul;
  char line[256];
  unsigned long rgb = ~0ul;
  while (fgets(line, sizeof line, p)) {
    const char *hash = strchr(line, '#');
    if (hash && line[0] != '#')
      rgb = strtoul(hash + 1, nullptr, 16) & 0xFFFFFF;
  }
  pclose(p);
  return rgb;
}

void Expect(const char *what, int x, int y, unsigned long want) {
  unsigned long got = ScreenPixel(x, y);
  if (got != want) {
    fprintf(stderr, "%s: pixel (%d,%d) is %06lX, expected %06lX\n", what, x, y,
            got, want);
    ++g_failures;
  }
}

} // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = Proc;
  wc.hInstance     = hInstance;
  wc.hCursor       = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "Smoke";
  if (!RegisterClass(&wc))
    return 2;
  HWND h = CreateWindow("Smoke", "Smoke test",
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        100, 100, 200, 150, 0, 0, hInstance, nullptr);
  if (!h)
    return 3;
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  Pump(500);
  Expect("client", 100 + 100, 100 + 80, 0xFF0000);
  Expect("outline", 100, 100 + 80, 0x000000);
  Expect("active caption", 100 + 150, 100 + 3, 0x000080);

  SetWindowPos(h, 0, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump(500);
  Expect("moved client", 300 + 100, 250 + 80, 0xFF0000);
  unsigned long old = ScreenPixel(100 + 20, 100 + 80);
  if (old == 0xFF0000) {
    fprintf(stderr, "the old place still shows the window\n");
    ++g_failures;
  }

  ShowWindow(h, SW_MINIMIZE);
  Pump(500);
  if (!IsIconic(h)) {
    fprintf(stderr, "not minimized\n");
    ++g_failures;
  }
  if (ScreenPixel(300 + 100, 250 + 80) == 0xFF0000) {
    fprintf(stderr, "the minimized window is still shown\n");
    ++g_failures;
  }
  // No window manager here: the window stands as its icon at the bottom
  // left, as on the headless screen (this class has none: a white box).
  {
    RECT ic;
    GetWindowRect(h, &ic);
    if (ic.left != 22 || ic.top != 768 - 54 || ic.right - ic.left != 32) {
      fprintf(stderr, "icon rectangle %d,%d,%d,%d\n", ic.left, ic.top,
              ic.right, ic.bottom);
      ++g_failures;
    }
    Expect("icon outline", ic.left, ic.top + 10, 0x000000);
    Expect("icon inside", ic.left + 16, ic.top + 16, 0xFFFFFF);
    if (GetActiveWindow() != h) {
      fprintf(stderr, "the icon lost the activation\n");
      ++g_failures;
    }
  }
  ShowWindow(h, SW_RESTORE);
  Pump(500);
  Expect("restored client", 300 + 100, 250 + 80, 0xFF0000);
  Expect("restored outline", 300, 250 + 80, 0x000000);

  // A window placed while hidden (as a program restoring its saved place,
  // or a message box centring itself, does) must show at that place.
  HWND h2 =
      CreateWindow("Smoke", "Hidden move", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                   40, 40, 160, 120, 0, 0, hInstance, nullptr);
  if (!h2)
    return 4;
  MoveWindow(h2, 620, 420, 160, 120, FALSE);
  SetWindowPos(h2, 0, 640, 440, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h2, SW_SHOWNORMAL);
  UpdateWindow(h2);
  Pump(500);
  Expect("hidden-moved client", 640 + 80, 440 + 80, 0xFF0000);
  Expect("hidden-moved outline", 640, 440 + 80, 0x000000);
  if (ScreenPixel(40 + 80, 40 + 80) == 0xFF0000) {
    fprintf(stderr, "the window shows at its creation place\n");
    ++g_failures;
  }
  // Hidden again, moved, shown: the new place wins again.
  ShowWindow(h2, SW_HIDE);
  Pump(200);
  SetWindowPos(h2, 0, 500, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h2, SW_SHOWNORMAL);
  Pump(500);
  Expect("re-shown client", 500 + 80, 120 + 80, 0xFF0000);
  DestroyWindow(h2);
  Pump(200);

  PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (IsWindow(h)) {
    fprintf(stderr, "not closed\n");
    ++g_failures;
  }
  if (g_failures == 0)
    printf("sdl smoke: all checks passed\n");
  return g_failures ? 1 : 0;
}
