// screenshot.cpp - runs Vestrola on a headless 640 x 480 screen, plays one
// scene by typed input and clicks, and saves the screen: the reference
// pictures of tests/golden and the README screenshot come from here.
//
// Usage: vestrola-screenshot SCENE FOLDER SCREEN.BMP
// FOLDER is the current folder while the program runs; it holds the
// scene's pictures (SUNSET.BMP, BROKEN.BMP). Scenes:
//   main     the window as it starts
//   loaded   "1024 x 768" chosen and SUNSET.BMP loaded
//   about    loaded, with the About box open
//   open     the Open dialog, in FOLDER
//   sysmenu  the system menu open
//   error    the error box after loading BROKEN.BMP
//   icon     loaded, then minimized by Esc: the icon and its title
//   aboutmenu the About box with its own system menu open
//   moving   the main window dragged by its caption, its outline shown
//   diskfull loaded, then converted as OUT.BMP onto a disk that fills up
//   inactive the window while another program has the activation
// Each run starts from the default settings (the settings file beside
// this program is removed before and after), and the caret does not
// blink, so that the same scene always gives the same pixels. Prints the
// main window's screen rectangle as "left top width height".
#include "vestrola.h"
#include "win16test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum Scene {
  kMain,
  kLoaded,
  kAbout,
  kOpen,
  kSysMenu,
  kError,
  kIcon,
  kAboutMenu,
  kMoving,
  kDiskFull,
  kInactive
};

struct SceneName {
  const char *name;
  Scene scene;
} const kScenes[] = {
    {"main", kMain},         {"loaded", kLoaded},       {"about", kAbout},
    {"open", kOpen},         {"sysmenu", kSysMenu},     {"error", kError},
    {"icon", kIcon},         {"aboutmenu", kAboutMenu}, {"moving", kMoving},
    {"diskfull", kDiskFull}, {"inactive", kInactive},
};

struct Script {
  Scene scene;
  const char *screen;
  int step      = 0;
  HWND hwndMain = 0;
  bool saved    = false;
  RECT rcMain{};
  std::vector<void (*)(Script &)> steps;
};

void ClickControl(HWND hDlg, int id) {
  RECT rc;
  GetWindowRect(GetDlgItem(hDlg, id), &rc);
  TestClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void Save(Script &s) {
  GetWindowRect(s.hwndMain, &s.rcMain);
  s.saved = TestSaveScreen(s.screen);
}

// Types a file name into the Open dialog.
void Load(const char *name) {
  TestTypeText(name);
  TestKeyPress(VK_RETURN);
}

// The steps of each scene, one per idle time of a message loop. The box a
// scene opens is closed again before the main window.
void BuildSteps(Script &s) {
  auto &st = s.steps;
  if (s.scene == kLoaded || s.scene == kAbout || s.scene == kIcon ||
      s.scene == kDiskFull) {
    st.push_back([](Script &x) { ClickControl(x.hwndMain, IDC_RES1024); });
    st.push_back([](Script &x) { ClickControl(x.hwndMain, IDC_SELECTBITMAP); });
    st.push_back([](Script &) { Load("SUNSET.BMP"); });
  }
  switch (s.scene) {
  case kMain:
  case kLoaded:
    st.push_back(Save);
    break;
  case kInactive:
    st.push_back([](Script &) { TestOtherAppActivated(); });
    st.push_back(Save);
    break;
  case kAbout:
    st.push_back([](Script &x) {
      PostMessage(x.hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0);
    });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    break;
  case kOpen:
    st.push_back([](Script &x) { ClickControl(x.hwndMain, IDC_SELECTBITMAP); });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    break;
  case kSysMenu:
    st.push_back([](Script &) { TestKeyPressWith(VK_SPACE, 0, 0, 1); });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    break;
  case kError:
    st.push_back([](Script &x) { ClickControl(x.hwndMain, IDC_SELECTBITMAP); });
    st.push_back([](Script &) { Load("BROKEN.BMP"); });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_RETURN); });
    break;
  case kIcon:
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    st.push_back(Save);
    break;
  case kAboutMenu:
    st.push_back([](Script &x) {
      PostMessage(x.hwndMain, WM_SYSCOMMAND, IDM_ABOUT, 0);
    });
    st.push_back([](Script &) { TestKeyPressWith(VK_SPACE, 0, 0, 1); });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    break;
  case kDiskFull:
    // The pixels, the third write, find the disk full.
    st.push_back([](Script &x) { ClickControl(x.hwndMain, IDC_SHRINKEXPAND); });
    st.push_back([](Script &) {
      TestFailWrite(3, 5);
      Load("OUT.BMP");
    });
    st.push_back(Save);
    st.push_back([](Script &) {
      TestClearFaults();
      TestKeyPress(VK_RETURN);
    });
    break;
  case kMoving:
    // Held on the caption and moved: the save comes while it is held.
    st.push_back([](Script &x) {
      RECT rc;
      GetWindowRect(x.hwndMain, &rc);
      TestMouseDown(0, rc.left + 100, rc.top + 10);
      TestMouseMove(rc.left + 130, rc.top + 30);
      TestMouseMove(rc.left + 160, rc.top + 50);
    });
    st.push_back(Save);
    st.push_back([](Script &) { TestKeyPress(VK_ESCAPE); });
    st.push_back([](Script &x) {
      RECT rc;
      GetWindowRect(x.hwndMain, &rc);
      TestMouseUp(0, rc.left + 160, rc.top + 50);
    });
    break;
  }
  st.push_back([](Script &x) { PostMessage(x.hwndMain, WM_CLOSE, 0, 0); });
}

void OnIdle(void *data) {
  Script &s = *static_cast<Script *>(data);
  if (s.step == 0)
    s.hwndMain = GetActiveWindow();
  if (s.step < (int)s.steps.size()) {
    s.steps[(size_t)s.step++](s);
    return;
  }
  if (++s.step < (int)s.steps.size() + 100)
    return; // the window is on its way out
  // A box is open that should not be: give up.
  std::fprintf(stderr, "vestrola-screenshot: the window did not close\n");
  std::fflush(stdout);
  std::_Exit(1);
}

std::string SettingsFile() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return std::string();
  buf[n] = '\0';
  return std::string(buf) + ".INI"; // the name has no extension
}

} // namespace

int main(int argc, char **argv) {
  Script script{};
  bool known = false;
  for (const SceneName &n : kScenes)
    if (argc == 4 && std::strcmp(argv[1], n.name) == 0) {
      script.scene = n.scene;
      known        = true;
    }
  if (!known) {
    std::fprintf(stderr,
                 "usage: %s main|loaded|about|open|sysmenu|error|icon|"
                 "aboutmenu|moving|diskfull|inactive FOLDER SCREEN.BMP\n",
                 argv[0]);
    return 64;
  }
  if (chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  script.screen   = argv[3];
  std::string ini = SettingsFile();
  if (!ini.empty())
    std::remove(ini.c_str());
  BuildSteps(script);
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  SetCaretBlinkTime(65535);
  TestSetIdleHook(OnIdle, &script);
  WinMain(1, 0, (LPSTR) "", SW_SHOWNORMAL);
  TestSetIdleHook(NULL, NULL);
  if (!ini.empty())
    std::remove(ini.c_str());
  if (!script.saved) {
    std::fprintf(stderr, "vestrola-screenshot: no screen was saved\n");
    return 1;
  }
  const RECT &rc = script.rcMain;
  std::printf("%d %d %d %d\n", rc.left, rc.top, rc.right - rc.left,
              rc.bottom - rc.top);
  return 0;
}
