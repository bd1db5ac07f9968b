// startup_test.cpp - Vestrola's start state, its window class and system
// menu, the settings file (path, window position, output size, saving)
// and the lifecycle messages.
#include "display/display.h"
#include "../unprivileged.h"
#include "ui_fixture.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace uitest;

namespace {

class StartupTest : public VestrolaTest {};

// The radio button that is checked, as an index 0 to 4; -1 for none or
// more than one.
int CheckedOutputSize(HWND hDlg) {
  int found = -1;
  for (int i = 0; i < 5; i++) {
    if (IsDlgButtonChecked(hDlg, IDC_RES640 + i)) {
      if (found != -1)
        return -1;
      found = i;
    }
  }
  return found;
}

TEST_F(StartupTest, StartsWithNoImageAndTheControlsOfTheTemplate) {
  Step([&] {
    ASSERT_NE(hwndMain, 0);
    EXPECT_EQ(ClassName(hwndMain), "Vestrola");
    EXPECT_EQ(WindowText(hwndMain), "Vestrola");
    EXPECT_TRUE(IsWindowVisible(hwndMain));

    // The placeholders are gone; everything else is there.
    EXPECT_EQ(GetDlgItem(hwndMain, IDC_PREVIEWFRAME), 0);
    EXPECT_EQ(GetDlgItem(hwndMain, IDC_RESFRAME), 0);
    for (int id : {IDC_BITMAPNAME, IDC_SELECTBITMAP, IDC_RES640, IDC_RES800,
                   IDC_RES1024, IDC_RES1280, IDC_RESSCREEN, IDC_SHRINKEXPAND})
      EXPECT_NE(GetDlgItem(hwndMain, id), 0) << id;
    EXPECT_EQ(WindowText(GetDlgItem(hwndMain, IDC_SELECTBITMAP)),
              "Select Bitmap");
    EXPECT_EQ(WindowText(GetDlgItem(hwndMain, IDC_SHRINKEXPAND)),
              "Shrink/Expand");

    EXPECT_EQ(WindowText(GetDlgItem(hwndMain, IDC_BITMAPNAME)), "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwndMain, IDC_SHRINKEXPAND)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwndMain, IDC_SELECTBITMAP)));
    EXPECT_EQ(g_bImageLoaded, 0);

    // No settings file: "Screen Size".
    EXPECT_EQ(g_nOutputSize, 4);
    EXPECT_EQ(CheckedOutputSize(hwndMain), 4);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(StartupTest, ImageRectangleIsThePreviewFrameMovedInByEight) {
  Step([&] {
    const RECT &f = g_rcPreviewFrame;
    const RECT &i = g_rcImage;
    EXPECT_GT(f.right - f.left, 16);
    EXPECT_EQ(i.right - i.left, f.right - f.left - 16);
    EXPECT_EQ(i.bottom - i.top, f.bottom - f.top - 16);
    EXPECT_EQ(i.left + i.right, f.left + f.right);
    EXPECT_EQ(i.top + i.bottom, f.top + f.bottom);

    // The frames sit where the template's placeholders were: the preview
    // frame starts 8 dialog units in and below the label.
    RECT du = {8, 18, 8 + 112, 18 + 112};
    MapDialogRect(hwndMain, &du);
    EXPECT_TRUE(EqualRect(&du, &g_rcPreviewFrame))
        << g_rcPreviewFrame.left << "," << g_rcPreviewFrame.top << ","
        << g_rcPreviewFrame.right << "," << g_rcPreviewFrame.bottom;
    RECT duRes = {128, 40, 128 + 68, 40 + 68};
    MapDialogRect(hwndMain, &duRes);
    EXPECT_TRUE(EqualRect(&duRes, &g_rcResFrame));
  });
  Run();
}

TEST_F(StartupTest, SystemMenuLosesSizeAndMaximizeAndEndsWithAbout) {
  Step([&] {
    HMENU hMenu = GetSystemMenu(hwndMain, FALSE);
    ASSERT_NE(hMenu, 0);
    int n = GetMenuItemCount(hMenu);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; i++) {
      UINT id = GetMenuItemID(hMenu, i);
      EXPECT_NE(id, SC_SIZE) << "item " << i;
      EXPECT_NE(id, SC_MAXIMIZE) << "item " << i;
    }
    // The standard items stay.
    EXPECT_NE(GetMenuState(hMenu, SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
    EXPECT_NE(GetMenuState(hMenu, SC_MINIMIZE, MF_BYCOMMAND), 0xFFFF);

    EXPECT_TRUE(GetMenuState(hMenu, n - 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(hMenu, n - 1), IDM_ABOUT);
    char sz[64] = "";
    GetMenuString(hMenu, n - 1, sz, sizeof sz, MF_BYPOSITION);
    EXPECT_STREQ(sz, "&About Vestrola...");
  });
  Run();
}

TEST_F(StartupTest, SettingsFileLivesBesideTheProgram) {
  Step([&] { EXPECT_STREQ(g_szIniFile, iniPath.c_str()); });
  Run();
}

// Where the settings go: a copy under a system prefix keeps them in the
// configuration folder, even for root, who may write /usr/bin; any other
// keeps them beside it when the user who runs it may make files in its
// folder, and in the configuration folder when not (a read-only or
// missing folder; root may write the read-only one). Each case is decided
// in a child, as root and as an ordinary user when the tests run as root.
TEST_F(StartupTest, SettingsPlaceFollowsTheKindOfInstall) {
  enum Where { Beside, Config, HomeConfig, PasswdConfig, RootConfig };
  std::string ro = tempDir + "/ro";
  // The ordinary user must reach the folders and may write the writable
  // ones.
  ASSERT_EQ(chmod(tempDir.c_str(), 0755), 0);
  for (const char *sub : {"/build", "/build/ui", "/home", "/home/.local",
                          "/home/.local/bin", "/usr", "/usr/bin"}) {
    ASSERT_EQ(mkdir((tempDir + sub).c_str(), 0755), 0) << sub;
    ASSERT_TRUE(unprivileged::GiveToWriter(tempDir + sub)) << sub;
  }
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  // A user the password file does not know, for the home of last resort.
  const uid_t kUnknown = 54321;
  bool unknownFree     = getpwuid(kUnknown) == nullptr;
  const struct {
    const char *name;
    std::string program;
    const char *xdg;  // nullptr: unset; "@": <temp>/cfg
    const char *home; // nullptr: unset; "@": <temp>/home
    Where want;
    bool readOnly = false; // the folder is read-only: root still writes it
    bool unknown  = false; // run as a user with no password entry
  } cases[] = {
      {"build folder", tempDir + "/build/ui/vestrola", "@", "@", Beside},
      {"read-only own folder", ro + "/vestrola", "@", "@", Config, true},
      {"read-only, no XDG_CONFIG_HOME", ro + "/vestrola", nullptr, "@",
       HomeConfig, true},
      {"missing folder", tempDir + "/gone/vestrola", "@", "@", Config},
      {"user's bin", tempDir + "/home/.local/bin/vestrola", "@", "@", Beside},
      {"/usr inside the path", tempDir + "/usr/bin/vestrola", "@", "@", Beside},
      {"/usr/bin", "/usr/bin/vestrola", "@", "@", Config},
      {"/usr/local/bin", "/usr/local/bin/vestrola", "@", "@", Config},
      {"/opt", "/opt/vestrola/bin/vestrola", "@", "@", Config},
      {"/bin", "/bin/vestrola", "@", "@", Config},
      {"not a prefix", "/usrx/bin/vestrola", "@", "@", Config},
      {"XDG_CONFIG_HOME unset", "/usr/bin/vestrola", nullptr, "@", HomeConfig},
      {"XDG_CONFIG_HOME empty", "/usr/bin/vestrola", "", "@", HomeConfig},
      {"XDG_CONFIG_HOME relative", "/usr/bin/vestrola", "cfg", "@", HomeConfig},
      {"no HOME either", "/usr/bin/vestrola", nullptr, nullptr, PasswdConfig},
      {"HOME relative", "/usr/bin/vestrola", nullptr, "home", PasswdConfig},
      {"no home anywhere", "/usr/bin/vestrola", nullptr, nullptr, RootConfig,
       false, true},
  };
  for (const auto &c : cases) {
    for (bool drop : {false, true}) {
      if (drop && (geteuid() != 0 || c.unknown))
        continue; // the one run as ourselves covers it
      if (c.unknown && (geteuid() != 0 || !unknownFree))
        continue; // only root can become a user the system does not know
      SCOPED_TRACE(std::string(c.name) + (drop ? ", ordinary user" : ""));
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      int rc = unprivileged::InChild(drop, [&] {
        if (c.unknown && (setgroups(0, nullptr) != 0 ||
                          setresgid(kUnknown, kUnknown, kUnknown) != 0 ||
                          setresuid(kUnknown, kUnknown, kUnknown) != 0))
          return 2;
        if (!c.home)
          unsetenv("HOME");
        else
          setenv("HOME",
                 strcmp(c.home, "@") == 0 ? (tempDir + "/home").c_str()
                                          : c.home,
                 1);
        if (!c.xdg)
          unsetenv("XDG_CONFIG_HOME");
        else
          setenv("XDG_CONFIG_HOME",
                 strcmp(c.xdg, "@") == 0 ? (tempDir + "/cfg").c_str() : c.xdg,
                 1);
        lstrcpy(g_szIniFile, (c.program + ".INI").c_str());
        PlaceIniFile();
        // The password file's home of whoever this child is.
        struct passwd *pw = getpwuid(getuid());
        std::string line =
            std::string(g_szIniFile) + "\n" + (pw ? pw->pw_dir : "");
        ssize_t len = ssize_t(line.size());
        return write(fds[1], line.data(), size_t(len)) == len ? 0 : 1;
      });
      close(fds[1]);
      char got[1024] = "";
      ssize_t len    = read(fds[0], got, sizeof got - 1);
      close(fds[0]);
      ASSERT_EQ(rc, 0);
      std::string text(got, size_t(std::max<ssize_t>(len, 0)));
      std::string file   = text.substr(0, text.find('\n'));
      std::string pwHome = text.substr(text.find('\n') + 1);
      Where want = c.readOnly && !drop && geteuid() == 0 ? Beside : c.want;
      std::string expected =
          want == Beside       ? c.program + ".INI"
          : want == Config     ? tempDir + "/cfg/vestrola/vestrola.INI"
          : want == HomeConfig ? tempDir + "/home/.config/vestrola/vestrola.INI"
          : want == PasswdConfig
              ? pwHome + "/.config/vestrola/vestrola.INI"
              : std::string("/.config/vestrola/vestrola.INI");
      EXPECT_EQ(file, expected);
    }
  }
  chmod(ro.c_str(), 0755);
}

// A copy whose folder the user may not write keeps its settings in the
// configuration folder, which the first save makes: the window comes
// back where it was left, and nothing is written beside the program.
// Each run is a child, as an ordinary user when the tests run as root
// (who may write any folder).
TEST_F(StartupTest, ReadOnlyFolderKeepsTheSettingsInTheConfigFolder) {
  std::string ro = tempDir + "/ro", config = tempDir + "/cfg";
  std::string want = config + "/vestrola/vestrola.INI";
  ASSERT_EQ(chmod(tempDir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  ASSERT_TRUE(unprivileged::GiveToWriter(config));
  // Runs the program from the read-only folder with the steps given; 0
  // when every check in the child held.
  auto runAsUser = [&](const std::function<void()> &step) {
    return unprivileged::InChild(true, [&] {
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      TestSetModuleFileName((ro + "/vestrola").c_str());
      Step(step);
      Run();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
  };
  ASSERT_EQ(runAsUser([&] {
              EXPECT_STREQ(g_szIniFile, want.c_str());
              ExpectCentred(hwndMain, 640, 480);
              SetWindowPos(hwndMain, 0, 120, 80, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER);
              ClickControl(hwndMain, IDC_RES800);
            }),
            0);
  std::string text = ReadFileBytes(want);
  EXPECT_EQ(IniValue(text, "WindowPos"), "120,80");
  EXPECT_EQ(IniValue(text, "OutputSize"), "1");
  EXPECT_FALSE(FileExists(ro + "/vestrola.INI"));
  ASSERT_EQ(runAsUser([&] {
              RECT rc = WindowRect(hwndMain);
              EXPECT_EQ(rc.left, 120);
              EXPECT_EQ(rc.top, 80);
              EXPECT_EQ(CheckedOutputSize(hwndMain), 1);
            }),
            0);
  chmod(ro.c_str(), 0755);
}

// An installed copy (in a folder of /opt that does not exist) reads its
// settings from and writes them to the user's configuration folder,
// which the first save makes.
class InstalledCopyTest : public VestrolaTest {
protected:
  void SetUp() override {
    VestrolaTest::SetUp();
    const char *old = getenv("XDG_CONFIG_HOME");
    hadXdg_         = old != nullptr;
    oldXdg_         = old ? old : "";
    config_         = tempDir + "/cfg";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    installed_ = "/opt/vestrola-test-" + std::to_string(getpid());
    TestSetModuleFileName((installed_ + "/bin/vestrola").c_str());
    iniPath = config_ + "/vestrola/vestrola.INI";
  }
  void TearDown() override {
    TestSetModuleFileName(NULL);
    if (hadXdg_)
      setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    VestrolaTest::TearDown();
  }
  std::string config_, oldXdg_, installed_;
  bool hadXdg_ = false;
};

TEST_F(InstalledCopyTest, FirstSaveMakesTheConfigFolder) {
  Step([&] {
    EXPECT_STREQ(g_szIniFile, iniPath.c_str());
    EXPECT_FALSE(FileExists(config_)) << "nothing is made before saving";
    SetWindowPos(hwndMain, 0, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ClickControl(hwndMain, IDC_RES1024);
  });
  Run();
  std::string text = ReadSettings();
  EXPECT_EQ(IniValue(text, "WindowPos"), "120,80");
  EXPECT_EQ(IniValue(text, "OutputSize"), "2");
  for (const std::string &folder : {config_, config_ + "/vestrola"}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_FALSE(FileExists(installed_));
}

TEST_F(InstalledCopyTest, SettingsAreReadFromTheConfigFolder) {
  ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((config_ + "/vestrola").c_str(), 0700), 0);
  WriteSettings("[Settings]\nWindowPos=100,50\nOutputSize=1\n");
  Step([&] {
    RECT rc = WindowRect(hwndMain);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(CheckedOutputSize(hwndMain), 1);
  });
  Run();
}

// A named pipe where the settings file should be cannot stop the window
// from coming up, and is not written to when it closes.
TEST_F(StartupTest, PipeInPlaceOfTheSettingsFileIsIgnored) {
  ASSERT_EQ(mkfifo(iniPath.c_str(), 0644), 0);
  Step([&] {
    ExpectCentred(hwndMain, 640, 480);
    EXPECT_EQ(g_nOutputSize, 4);
  });
  Run();
  struct stat st;
  ASSERT_EQ(stat(iniPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(FileExists(iniPath + ".tmp"));
}

TEST_F(StartupTest, FirstRunIsCentredAndClosingWritesTheFile) {
  Step([&] {
    ExpectCentred(hwndMain, 640, 480);
    EXPECT_FALSE(FileExists(iniPath)) << "nothing is written before closing";
    SetWindowPos(hwndMain, 0, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ClickControl(hwndMain, IDC_RES1024);
  });
  Run();

  std::string text = ReadSettings();
  EXPECT_EQ(IniValue(text, "WindowPos"), "120,80");
  EXPECT_EQ(IniValue(text, "OutputSize"), "2");
  size_t section = text.find("[Settings]");
  size_t pos     = text.find("WindowPos=");
  size_t size    = text.find("OutputSize=");
  ASSERT_NE(section, std::string::npos) << text;
  ASSERT_NE(pos, std::string::npos) << text;
  ASSERT_NE(size, std::string::npos) << text;
  EXPECT_LT(section, pos);
  EXPECT_LT(pos, size) << "WindowPos comes ahead of OutputSize";
}

TEST_F(StartupTest, NegativePositionIsStoredUnsigned) {
  WriteSettings("[Settings]\nWindowPos=100,50\nOutputSize=1\n");
  Step([&] {
    SetWindowPos(hwndMain, 0, -20, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  });
  Run();
  EXPECT_EQ(IniValue(ReadSettings(), "WindowPos"), "65516,40");
  EXPECT_EQ(IniValue(ReadSettings(), "OutputSize"), "1");
}

TEST_F(StartupTest, MinimizedWindowStoresItsRestoredPlace) {
  WriteSettings("[Settings]\nWindowPos=100,50\n");
  Step([&] {
    ShowWindow(hwndMain, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwndMain));
  });
  Run();
  EXPECT_EQ(IniValue(ReadSettings(), "WindowPos"), "100,50");
}

TEST_F(StartupTest, EndSessionSavesOnlyWhenWindowsReallyEnds) {
  WriteSettings("");
  Step([&] {
    SendMessage(hwndMain, WM_ENDSESSION, 0, 0);
    EXPECT_FALSE(FileExists(iniPath)) << "the shutdown was called off";
    SetWindowPos(hwndMain, 0, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(SendMessage(hwndMain, WM_ENDSESSION, 1, 0), 0);
    EXPECT_EQ(IniValue(ReadSettings(), "WindowPos"), "30,40");
    // The window goes on as it was.
    EXPECT_TRUE(IsWindowVisible(hwndMain));
    // End without WM_CLOSE, so that nothing else writes the file.
    std::remove(iniPath.c_str());
    DestroyWindow(hwndMain);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(FileExists(iniPath));
}

TEST_F(StartupTest, ShowMaximizedShowsTheNormalWindow) {
  WriteSettings("[Settings]\nWindowPos=100,50\n");
  Step([&] {
    EXPECT_TRUE(IsWindowVisible(hwndMain));
    EXPECT_FALSE(IsZoomed(hwndMain));
    EXPECT_EQ(WindowRect(hwndMain).left, 100);
  });
  Run(SW_SHOWMAXIMIZED);
}

TEST_F(StartupTest, ShowMinimizedShowsTheIcon) {
  Step([&] { EXPECT_TRUE(IsIconic(hwndMain)); });
  Run(SW_SHOWMINIMIZED);
}

// ----------------------------------------------------- window position

struct PositionCase {
  const char *name;
  const char *value; // nullptr: no WindowPos key
  int x, y;          // kCentred: centred in that direction
};
constexpr int kCentred = 99999;

void PrintTo(const PositionCase &c, std::ostream *os) {
  *os << c.name;
}

class WindowPosTest : public VestrolaTest,
                      public ::testing::WithParamInterface<PositionCase> {};

TEST_P(WindowPosTest, RestoresOrCentresOnA640x480Screen) {
  const PositionCase &c = GetParam();
  Step([&] {
    // The edge cases below are counted from this size.
    RECT rc = WindowRect(hwndMain);
    POINT pt{0, 0};
    ClientToScreen(hwndMain, &pt);
    EXPECT_EQ(rc.right - rc.left, 367);
    EXPECT_EQ(pt.y - rc.top, 24);
  });

  if (c.value)
    WriteSettings(std::string("[Settings]\nWindowPos=") + c.value + "\n");
  Step([&] {
    // Centring recomputes both coordinates, even when only one failed.
    if (c.x == kCentred || c.y == kCentred) {
      ExpectCentred(hwndMain, 640, 480);
    } else {
      RECT rc = WindowRect(hwndMain);
      EXPECT_EQ(rc.left, c.x);
      EXPECT_EQ(rc.top, c.y);
    }
  });
  Run();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WindowPosTest,
    ::testing::Values(
        PositionCase{"NoFile", nullptr, kCentred, kCentred},
        PositionCase{"Used", "100,50", 100, 50},
        // Centred on 1024 x 768: kept, its right and bottom off the screen.
        PositionCase{"CentredOnALargerScreen", "328,257", 328, 257},
        PositionCase{"RoomOf32", "608,448", 608, 448},
        PositionCase{"TooFarRight", "609,0", kCentred, kCentred},
        PositionCase{"TooLow", "0,449", kCentred, kCentred},
        PositionCase{"NegativeLeft", "65516,30", -20, 30},
        PositionCase{"BlankAndNegativeTop", "30, 65530", 30, -6},
        // The caption must stay within reach: 32 x 8 pixels
        // of its bar on the screen. The window is 367 pixels
        // wide, its bar (frame and caption) 24 high.
        PositionCase{"WhollyOffTheLeft", "65000,100", kCentred, kCentred},
        PositionCase{"PartlyOffTheLeft", "65336,100", -200, 100},
        PositionCase{"LeftRoomOf32", "65201,100", -335, 100},
        PositionCase{"LeftRoomOf31", "65200,100", kCentred, kCentred},
        PositionCase{"CaptionPartlyAbove", "100,65520", 100, -16},
        PositionCase{"CaptionAboveTheTop", "100,65519", kCentred, kCentred},
        PositionCase{"SignedWrapAbove", "40000,40000", kCentred, kCentred},
        PositionCase{"OneNumber", "100", kCentred, kCentred},
        PositionCase{"NoNumber", "junk", kCentred, kCentred},
        PositionCase{"Empty", "", kCentred, kCentred}),
    [](const ::testing::TestParamInfo<PositionCase> &info) {
      return std::string(info.param.name);
    });

// A screen smaller than the window: centring never puts the caption or
// the system-menu box off the screen, nor saves a place that does.
struct SmallScreenCase {
  const char *name;
  int cx, cy;        // the screen
  const char *value; // nullptr: no WindowPos key
  int x, y;          // kCentred: centred in that direction
};

void PrintTo(const SmallScreenCase &c, std::ostream *os) {
  *os << c.name;
}

class SmallScreenTest : public VestrolaTest,
                        public ::testing::WithParamInterface<SmallScreenCase> {
};

TEST_P(SmallScreenTest, WindowStaysOnTheScreenAndSoDoesItsSavedPlace) {
  const SmallScreenCase &c = GetParam();
  TestSetScreenSize(c.cx, c.cy);
  if (c.value)
    WriteSettings(std::string("[Settings]\nWindowPos=") + c.value + "\n");
  else
    WriteSettings("");
  RECT rc{};
  Step([&] {
    rc = WindowRect(hwndMain);
    if (c.x == kCentred)
      ExpectCentredX(hwndMain, c.cx);
    else
      EXPECT_EQ(rc.left, c.x);
    if (c.y == kCentred)
      ExpectCentredY(hwndMain, c.cy);
    else
      EXPECT_EQ(rc.top, c.y);
  });
  Run();
  EXPECT_EQ(IniValue(ReadSettings(), "WindowPos"),
            std::to_string(rc.left) + "," + std::to_string(rc.top));
  EXPECT_GE(rc.left, 0);
  EXPECT_GE(rc.top, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SmallScreenTest,
    ::testing::Values(SmallScreenCase{"Tiny", 320, 200, nullptr, 0, 0},
                      // What centring on this screen used to save: -24, -27.
                      SmallScreenCase{"TinyWithTheOldCentredPlace", 320, 200,
                                      "65512,65509", 0, 0},
                      SmallScreenCase{"Narrow", 320, 600, nullptr, 0, kCentred},
                      SmallScreenCase{"Low", 640, 200, nullptr, kCentred, 0},
                      SmallScreenCase{"RoomEnough", 400, 300, nullptr, kCentred,
                                      kCentred}),
    [](const ::testing::TestParamInfo<SmallScreenCase> &info) {
      return std::string(info.param.name);
    });

// The desktop's scale (a huge DPI) is brought down to the largest at
// which the main window fits the screen; one asked for by WIN16_SCALE is
// kept.
struct ScaleCase {
  const char *name;
  int cx, cy; // the screen, device pixels
  int scale;  // the desktop's
  bool automatic;
  int expected;
};

void PrintTo(const ScaleCase &c, std::ostream *os) {
  *os << c.name;
}

class ScaleFitTest : public VestrolaTest,
                     public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleFitTest, MainWindowFitsTheScreen) {
  const ScaleCase &c = GetParam();
  TestSetScreenSize(c.cx, c.cy);
  win16::display::SetScale(c.scale, c.automatic);
  Step([&] {
    EXPECT_EQ(win16::display::Scale(), c.expected);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.cx / c.expected);
    if (c.automatic) {
      RECT rc = WindowRect(hwndMain);
      EXPECT_LE((rc.right - rc.left) * c.expected, c.cx);
      EXPECT_LE((rc.bottom - rc.top) * c.expected, c.cy);
    }
  });
  Run();
  win16::display::SetScale(1);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleFitTest,
    ::testing::Values(ScaleCase{"Dpi384On1024x768", 1024, 768, 4, true, 2},
                      ScaleCase{"Dpi384On1280x1024", 1280, 1024, 4, true, 3},
                      ScaleCase{"Dpi384On1920x1080", 1920, 1080, 4, true, 4},
                      ScaleCase{"Dpi192On640x480", 640, 480, 2, true, 1},
                      ScaleCase{"Dpi192On1024x768", 1024, 768, 2, true, 2},
                      ScaleCase{"AskedFor4On1024x768", 1024, 768, 4, false, 4}),
    [](const ::testing::TestParamInfo<ScaleCase> &info) {
      return std::string(info.param.name);
    });

// -------------------------------------------------------- output size

struct OutputSizeCase {
  const char *value; // nullptr: no OutputSize key
  int index;
};

// Printed by its value, so that test names stay the same from build to
// build (the default prints the bytes, pointer included).
void PrintTo(const OutputSizeCase &c, std::ostream *os) {
  *os << (c.value ? c.value : "(none)") << " -> " << c.index;
}

class OutputSizeTest : public VestrolaTest,
                       public ::testing::WithParamInterface<OutputSizeCase> {};

TEST_P(OutputSizeTest, ChecksTheSavedButton) {
  const OutputSizeCase &c = GetParam();
  WriteSettings(c.value
                    ? std::string("[Settings]\nOutputSize=") + c.value + "\n"
                    : std::string("[Settings]\nWindowPos=10,10\n"));
  Step([&] {
    EXPECT_EQ(g_nOutputSize, c.index);
    EXPECT_EQ(CheckedOutputSize(hwndMain), c.index);
  });
  Run();
  // Saved back as read, without leading zeros or blanks.
  EXPECT_EQ(IniValue(ReadSettings(), "OutputSize"), std::to_string(c.index));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OutputSizeTest,
    ::testing::Values(OutputSizeCase{"0", 0}, OutputSizeCase{"1", 1},
                      OutputSizeCase{"2", 2}, OutputSizeCase{"3", 3},
                      OutputSizeCase{"4", 4}, OutputSizeCase{"7", 4},
                      OutputSizeCase{"9", 4}, OutputSizeCase{"65535", 4},
                      OutputSizeCase{nullptr, 4}),
    [](const ::testing::TestParamInfo<OutputSizeCase> &info) {
      return info.param.value ? std::string("Stored") + info.param.value
                              : std::string("Missing");
    });

// -------------------------------------------------------- commands 103+

TEST_F(StartupTest, RadioButtonsSetTheOutputSizeWithoutWritingTheFile) {
  Step([&] { ClickControl(hwndMain, IDC_RES800); });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 1);
    EXPECT_EQ(CheckedOutputSize(hwndMain), 1);
    EXPECT_FALSE(FileExists(iniPath));
    // Clicking the checked button again sets the same index.
    ClickControl(hwndMain, IDC_RES800);
  });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 1);
    EXPECT_EQ(CheckedOutputSize(hwndMain), 1);
    ClickControl(hwndMain, IDC_RESSCREEN);
  });
  Step([&] {
    EXPECT_EQ(g_nOutputSize, 4);
    EXPECT_EQ(CheckedOutputSize(hwndMain), 4);
  });
  Run();
}

TEST_F(StartupTest, EscMinimizesAndOtherIdsChangeNothing) {
  Step([&] {
    SendMessage(hwndMain, WM_COMMAND, IDOK, 0);
    SendMessage(hwndMain, WM_COMMAND, 0, 0);
    SendMessage(hwndMain, WM_COMMAND, 102, 0);
    SendMessage(hwndMain, WM_COMMAND, 200, 0);
    EXPECT_TRUE(IsWindow(hwndMain));
    EXPECT_FALSE(IsIconic(hwndMain));
    EXPECT_EQ(g_nOutputSize, 4);
    TestKeyPress(VK_ESCAPE);
  });
  Step([&] {
    EXPECT_TRUE(IsIconic(hwndMain));
    EXPECT_TRUE(IsWindow(hwndMain)) << "Esc minimizes, it does not close";
  });
  Run();
}

} // namespace
