// screenshot.cpp - runs Vestrola on the headless screen, loads a picture
// through the Open dialog by typed input, and saves the screen.
//
// Usage: vestrola-screenshot PICTURE.BMP SCREEN.BMP [about]
// With "about" the About box is open too. Prints the main window's screen
// rectangle as "left top width height" so that the caller can crop the
// saved screen to it.
#include "vestrola.h"
#include "win16test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Script {
  const char *picture;
  const char *screen;
  int step      = 0;
  HWND hwndMain = 0;
  bool saved    = false;
  bool about    = false;
};

void ClickControl(HWND hDlg, int id) {
  RECT rc;
  GetWindowRect(GetDlgItem(hDlg, id), &rc);
  TestClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void OnIdle(void *data) {
  Script *s = static_cast<Script *>(data);
  switch (s->step++) {
  case 0:
    s->hwndMain = GetActiveWindow();
    ClickControl(s->hwndMain, IDC_RES1024);
    break;
  case 1:
    ClickControl(s->hwndMain, IDC_SELECTBITMAP);
    break;
  case 2:
    TestTypeText(s->picture);
    TestKeyPress(VK_RETURN);
    break;
  case 3:
    if (s->about) {
      PostMessage(s->hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0);
      break;
    }
    s->step++;
    /* fall through */
  case 4: {
    RECT rc;
    GetWindowRect(s->hwndMain, &rc);
    s->saved = TestSaveScreen(s->screen);
    std::printf("%d %d %d %d\n", rc.left, rc.top, rc.right - rc.left,
                rc.bottom - rc.top);
    if (s->about)
      TestKeyPress(VK_ESCAPE); // the About box goes first
    else
      PostMessage(s->hwndMain, WM_CLOSE, 0, 0);
    break;
  }
  case 5:
    PostMessage(s->hwndMain, WM_CLOSE, 0, 0);
    break;
  default:
    if (s->saved && s->step < 100)
      break; // the window is on its way out
    // A box is open that should not be: give up.
    std::fprintf(stderr, "vestrola-screenshot: the window did not close\n");
    std::fflush(stdout);
    std::_Exit(1);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "about"))) {
    std::fprintf(stderr, "usage: %s PICTURE.BMP SCREEN.BMP [about]\n", argv[0]);
    return 64;
  }
  Script script;
  script.picture = argv[1];
  script.screen  = argv[2];
  script.about   = argc == 4;
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  TestSetIdleHook(OnIdle, &script);
  WinMain(1, 0, (LPSTR) "", SW_SHOWNORMAL);
  TestSetIdleHook(NULL, NULL);
  if (!script.saved) {
    std::fprintf(stderr, "vestrola-screenshot: no screen was saved\n");
    return 1;
  }
  return 0;
}
