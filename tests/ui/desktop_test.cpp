// desktop_test.cpp - files from the desktop: a file named on the command
// line loads at start, and a file dropped on the main window loads, both
// as if chosen with "Select Bitmap"; and the command line's round trip
// from the process's arguments to the name the program opens.
#include "kernel/cmdline.h"
#include "shell/shell.h"
#include "ui_fixture.h"
#include "waits.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uitest;

namespace {

// The command line that `vestrola ARGS...` gets.
std::string CommandLineOf(std::vector<std::string> args) {
  std::vector<const char *> argv = {"vestrola"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  return win16::kernel::JoinCommandLine(int(argv.size()), argv.data());
}

// Every argument of a command line, as the program splits it.
std::vector<std::string> SplitCommandLine(const std::string &line) {
  std::vector<std::string> args;
  char buf[256];
  BOOL fits;
  for (LPCSTR p = line.c_str(); (p = GetCmdLineArg(p, buf, sizeof buf, &fits));)
    args.push_back(buf);
  return args;
}

TEST(CommandLineTest, EveryFileNameSurvivesTheTrip) {
  const std::vector<std::vector<std::string>> cases = {
      {"plain.bmp"},
      {"/home/u/My Pictures/sea side.bmp"},
      {"tab\there.bmp"},
      {"say \"cheese\".bmp"},
      {"back\\slash\\.bmp"},
      {"trailing\\"},
      {"two trailing\\\\"},
      {"slash before quote\\\"x"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.bmp"},
      {""},
      {"first one.bmp", "second", "", "\"third\""},
  };
  for (const auto &args : cases) {
    std::string line = CommandLineOf(args);
    std::vector<std::string> expected;
    for (const std::string &a : args)
      expected.push_back(a);
    EXPECT_EQ(SplitCommandLine(line), expected) << "line: " << line;
  }
}

TEST(CommandLineTest, OnlyNamesThatNeedItAreQuoted) {
  const struct {
    std::vector<std::string> args;
    const char *line;
  } cases[] = {
      {{}, ""},
      {{"/tmp/a.bmp"}, "/tmp/a.bmp"},
      {{"C:\\PICS\\A.BMP"}, "C:\\PICS\\A.BMP"},
      {{"/tmp/a b.bmp", "c"}, "\"/tmp/a b.bmp\" c"},
      {{"a\"b"}, "\"a\\\"b\""},
      {{"x y\\"}, "\"x y\\\\\""},
      {{""}, "\"\""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CommandLineOf(c.args), c.line);
}

TEST(CommandLineTest, SplittingByHand) {
  const struct {
    const char *line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"  spaced\tout  ", {"spaced", "out"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"never closed", {"never closed"}},
      {"\\\\server\\share", {"\\\\server\\share"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << "line: " << c.line;

  // An argument longer than the buffer is cut, said so, and passed over
  // whole.
  char buf[4];
  BOOL fits  = TRUE;
  LPCSTR end = GetCmdLineArg("abcdef ghi", buf, sizeof buf, &fits);
  EXPECT_STREQ(buf, "abc");
  EXPECT_FALSE(fits);
  ASSERT_NE(end, nullptr);
  EXPECT_STREQ(end, " ghi");
  GetCmdLineArg("abc", buf, sizeof buf, &fits);
  EXPECT_TRUE(fits);
}

class DesktopTest : public VestrolaTest {
protected:
  DWORD PreviewPixel() {
    return TestGetClientPixel(hwndMain, (g_rcImage.left + g_rcImage.right) / 2,
                              (g_rcImage.top + g_rcImage.bottom) / 2);
  }
  void ExpectLoaded(const std::string &label, DWORD rgb) {
    EXPECT_EQ(Label(), label);
    EXPECT_TRUE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 1);
    EXPECT_EQ(PreviewPixel(), rgb);
  }
  void ExpectEmpty() {
    EXPECT_EQ(Label(), "");
    EXPECT_FALSE(ShrinkEnabled());
    EXPECT_EQ(g_bImageLoaded, 0);
    EXPECT_EQ(PreviewPixel(), 0xC0C0C0u);
  }
  // Step: the error box with this text is up over the main window; Enter
  // closes it.
  void ExpectError(const char *text) {
    Step([this, text] {
      HWND hBox = ActiveBox();
      ASSERT_NE(hBox, hwndMain) << "no box is open";
      EXPECT_EQ(WindowText(hBox), "Error");
      EXPECT_EQ(GetWindow(hBox, GW_OWNER), hwndMain);
      bool found = false;
      for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        found = found || WindowText(h) == text;
      EXPECT_TRUE(found) << "no \"" << text << "\"";
      TestKeyPress(VK_RETURN);
    });
  }
  void ExpectNoBox() {
    Step([this] { EXPECT_EQ(ActiveBox(), hwndMain); });
  }
  // Drops files on the middle of the preview.
  void DropOnPreview(std::vector<std::string> paths) {
    std::vector<LPCSTR> p;
    for (const std::string &s : paths)
      p.push_back(s.c_str());
    POINT pt = {int16_t((g_rcImage.left + g_rcImage.right) / 2),
                int16_t((g_rcImage.top + g_rcImage.bottom) / 2)};
    ClientToScreen(hwndMain, &pt);
    TestDropFiles(pt.x, pt.y, int(p.size()), p.data());
  }
  int GlobalBlocks() {
    TESTCOUNTS c = {};
    TestGetCounts(&c);
    return c.globalBlocks;
  }
};

// The name as the label shows it: everything behind the last slash; a
// backslash is part of the name.
class CommandLineFileTest : public DesktopTest,
                            public ::testing::WithParamInterface<
                                std::pair<const char *, const char *>> {};

TEST_P(CommandLineFileTest, LoadsAtStartAsIfChosen) {
  std::string name = GetParam().first;
  WriteFileBytes(Path(name), EncodeBmp(SolidBitmap(40, 30, 0x336699)));
  cmdLine = CommandLineOf({Path(name), Path("not-this-one.bmp")});
  ExpectNoBox();
  Step([&] {
    EXPECT_TRUE(IsWindowVisible(hwndMain));
    ExpectLoaded(std::string(GetParam().second) + " (40 x 30)", 0x336699);
  });
  Run();
}

std::string NameCaseName(
    const ::testing::TestParamInfo<std::pair<const char *, const char *>>
        &info) {
  static const char *const names[] = {"Plain", "Blanks", "Quotes",
                                      "BackslashQuote", "Utf8"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandLineFileTest,
    ::testing::Values(
        std::make_pair("ARCHES.BMP", "ARCHES.BMP"),
        std::make_pair("sea side.bmp", "sea side.bmp"),
        std::make_pair("say \"cheese\".bmp", "say \"cheese\".bmp"),
        std::make_pair("it's a \\\" test", "it's a \\\" test"),
        std::make_pair("\xC3\xA9t\xC3\xA9.bmp", "\xC3\xA9t\xC3\xA9.bmp")),
    NameCaseName);

// A command line naming a file that cannot be loaded, and the error box
// that the user sees for it.
struct FailingLine {
  const char *name; // in the test's folder; "" for a name too long
  WORD code;        // the result whose text the box shows
};

class CommandLineErrorTest : public DesktopTest,
                             public ::testing::WithParamInterface<FailingLine> {
};

TEST_P(CommandLineErrorTest, ShowsTheErrorBoxAndLoadsNothing) {
  WriteFileBytes(Path("bad.bmp"), "This is no bitmap, but long enough.");
  std::string name = GetParam().name;
  if (name.empty())
    name = std::string(PATH_BUFFER_SIZE, 'x'); // not even opened
  cmdLine = CommandLineOf({Path(name)});
  ExpectError(g_szErrorText[GetParam().code]);
  Step([&] { ExpectEmpty(); });
  Run();
}

std::string FailingLineName(const ::testing::TestParamInfo<FailingLine> &info) {
  static const char *const names[] = {"Missing", "NotABitmap", "NameTooLong"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Files, CommandLineErrorTest,
    ::testing::Values(FailingLine{"missing file.bmp", DIB_ERR_OPEN},
                      FailingLine{"bad.bmp", DIB_ERR_NOTDIB},
                      FailingLine{"", DIB_ERR_OPEN}),
    FailingLineName);

class NoFileTest : public DesktopTest,
                   public ::testing::WithParamInterface<const char *> {};

TEST_P(NoFileTest, LoadsNothing) {
  cmdLine = GetParam();
  ExpectNoBox();
  Step([&] { ExpectEmpty(); });
  Run();
}

INSTANTIATE_TEST_SUITE_P(Lines, NoFileTest,
                         ::testing::Values("", "   ", "\"\""));

// A named pipe on the command line that nobody writes to keeps the load
// waiting, but SIGTERM still ends the session as usual: the read stops,
// the load fails, the settings are saved and the program exits with 0.
TEST_F(DesktopTest, EndSignalStopsTheLoadOfAWaitingPipe) {
  std::string fifo = Path("pipe.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC); // never writes
  ASSERT_GE(writer, 0);
  cmdLine   = CommandLineOf({fifo});
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(writer);
    alarm(20); // a load that never stops fails the test
    Run();
    _exit(7); // the steps close the window only once the load is done
  }
  // Asleep with the pipe open: the child waits in the read.
  ASSERT_TRUE(waits::WaitUntilAsleep(pid, fifo));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(writer);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadSettings().find("WindowPos="), std::string::npos);
}

TEST_F(DesktopTest, ADroppedFileLoadsAndReplacesThePicture) {
  WriteFileBytes(Path("first.bmp"), EncodeBmp(SolidBitmap(8, 6, 0x00FF00)));
  WriteFileBytes(Path("two words.bmp"),
                 EncodeBmp(SolidBitmap(12, 10, 0xFF0000)));
  WriteFileBytes(Path("ignored.bmp"), EncodeBmp(SolidBitmap(3, 3, 0x0000FF)));
  cmdLine    = CommandLineOf({Path("first.bmp")});
  int blocks = 0;
  Step([&] {
    ExpectLoaded("first.bmp (8 x 6)", 0x00FF00);
    EXPECT_TRUE(GetWindowLong(hwndMain, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    blocks = GlobalBlocks();
    DropOnPreview({Path("two words.bmp"), Path("ignored.bmp")});
  });
  ExpectNoBox();
  Step([&] {
    // The first file of the drop replaced the picture; the drop itself
    // was released.
    ExpectLoaded("two words.bmp (12 x 10)", 0xFF0000);
    EXPECT_EQ(GlobalBlocks(), blocks);
  });
  Run();
}

TEST_F(DesktopTest, ADroppedFileThatFailsShowsTheErrorBox) {
  WriteFileBytes(Path("good.bmp"), EncodeBmp(SolidBitmap(8, 6, 0x00FF00)));
  WriteFileBytes(Path("bad.bmp"), "BMxx");
  Step([&] { DropOnPreview({Path("good.bmp")}); });
  Step([&] {
    ExpectLoaded("good.bmp (8 x 6)", 0x00FF00);
    DropOnPreview({Path("bad.bmp")});
  });
  ExpectError(g_szErrorText[DIB_ERR_EOF]);
  Step([&] {
    ExpectEmpty();
    EXPECT_EQ(GlobalBlocks(), 0);
  });
  Run();
}

TEST_F(DesktopTest, ADroppedNameTooLongToOpenKeepsThePicture) {
  WriteFileBytes(Path("good.bmp"), EncodeBmp(SolidBitmap(8, 6, 0x00FF00)));
  cmdLine              = CommandLineOf({Path("good.bmp")});
  std::string longName = Path(std::string(PATH_BUFFER_SIZE, 'x'));
  Step([&] { DropOnPreview({longName}); });
  ExpectError(g_szErrorText[DIB_ERR_OPEN]);
  Step([&] { ExpectLoaded("good.bmp (8 x 6)", 0x00FF00); });
  Run();
}

TEST_F(DesktopTest, NoDropIsTakenWhileABoxIsOpen) {
  WriteFileBytes(Path("a.bmp"), EncodeBmp(SolidBitmap(8, 6, 0x00FF00)));
  int blocks = 0;
  Step([&] {
    blocks = GlobalBlocks();
    ClickControl(hwndMain, IDC_SELECTBITMAP);
  });
  Step([&] {
    HWND hOpen = ActiveBox();
    ASSERT_NE(hOpen, hwndMain);
    // Out of the way, so that the preview is the window under the drop.
    SetWindowPos(hOpen, 0, 600, 440, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Dropped on the main window behind the Open dialog: refused.
    DropOnPreview({Path("a.bmp")});
    EXPECT_EQ(GlobalBlocks(), blocks);
    // One that got through before the dialog disabled the window waits
    // in the queue: the window lets it go when it comes.
    EnableWindow(hwndMain, TRUE);
    POINT pt = {int16_t(g_rcImage.left + 4), int16_t(g_rcImage.top + 4)};
    ClientToScreen(hwndMain, &pt);
    ASSERT_TRUE(win16::shell::DropFiles(hwndMain, pt.x, pt.y,
                                        {Path("a.bmp")})); // posts it now
    EnableWindow(hwndMain, FALSE);
    EXPECT_EQ(GlobalBlocks(), blocks + 1);
  });
  Step([&] {
    EXPECT_NE(ActiveBox(), hwndMain); // the dialog is still open
    EXPECT_EQ(g_bImageLoaded, 0);
    EXPECT_EQ(GlobalBlocks(), blocks);
  });
  CancelDialog();
  Step([&] { ExpectEmpty(); });
  Run();
}

TEST_F(DesktopTest, ADropBesideTheWindowGoesNowhere) {
  WriteFileBytes(Path("a.bmp"), EncodeBmp(SolidBitmap(8, 6, 0x00FF00)));
  Step([&] {
    RECT rc          = WindowRect(hwndMain);
    LPCSTR p         = nullptr;
    std::string path = Path("a.bmp");
    p                = path.c_str();
    TestDropFiles(rc.right + 5, rc.bottom + 5, 1, &p);
  });
  ExpectNoBox();
  Step([&] { ExpectEmpty(); });
  Run();
}

} // namespace

// "--" ends the options: the name after it loads even when it reads like
// one, and only that name counts.
TEST_F(DesktopTest, ANameLikeAnOptionLoadsAfterTheDoubleDash) {
  WriteFileBytes(Path("--help"), EncodeBmp(SolidBitmap(7, 5, 0x336699)));
  char szOld[4096];
  ASSERT_NE(getcwd(szOld, sizeof szOld), nullptr);
  ASSERT_EQ(chdir(tempDir.c_str()), 0);
  cmdLine = CommandLineOf({"--", "--help", "--version"});
  ExpectNoBox();
  Step([&] { ExpectLoaded("--help (7 x 5)", 0x336699); });
  int rc = Run();
  EXPECT_EQ(chdir(szOld), 0);
  EXPECT_EQ(rc, 0);
}
