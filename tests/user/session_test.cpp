// session_test.cpp - the end of the session: SIGTERM, SIGHUP and SIGINT
// (Ctrl+C) make the loop send WM_QUERYENDSESSION and WM_ENDSESSION, then
// the process exits with 0, and a settings lock cannot hold that up.
#include "display/display.h"
#include "testwnd.h"
#include "user/user.h"
#include "user/wnd.h"
#include "waits.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#ifndef _WIN32
#include <poll.h>
#endif
#include <string>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/wait.h>
#endif
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Not on Windows, to the end of this namespace: sessions in forked
// children that POSIX signals end, and the file descriptors of the
// process taken up for good.
#ifndef _WIN32
std::string g_file;

LRESULT SessionProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION || msg == WM_ENDSESSION) {
    if (FILE *f = fopen(g_file.c_str(), "a")) {
      fprintf(f, "%s %u\n", msg == WM_ENDSESSION ? "end" : "query",
              unsigned(wParam));
      fclose(f);
    }
    if (msg == WM_QUERYENDSESSION)
      return TRUE;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string g_ini; // the settings file of LockProc's saves

void Log(const char *line, int value) {
  if (FILE *f = fopen(g_file.c_str(), "a")) {
    fprintf(f, "%s %d\n", line, value);
    fclose(f);
  }
}

int Save() {
  return WritePrivateProfileString("Settings", "OutputSize", "2",
                                   g_ini.c_str());
}

// Saves its settings at the end of the session, as the program does.
LRESULT LockProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENDSESSION && wParam)
    Log("end write", Save());
  if (msg == WM_QUERYENDSESSION)
    return TRUE;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The child says on a pipe when it has come to its wait: one byte.
void Say(int fd) {
  char c = 1;
  if (write(fd, &c, 1) != 1)
    _exit(4);
  close(fd);
}

// The display's wait, wrapped so that the first wait that may block says
// so first. A signal that comes between the saying and the wait proper
// still ends it, through the wake pipe or the slices of a wait without.
int g_inWait                                          = -1;
bool (*g_realWait)(win16::display::Event *, int, int) = nullptr;

bool SayingWait(win16::display::Event *ev, int timeoutMs, int wakeFd) {
  if (timeoutMs != 0 && g_inWait >= 0) {
    Say(g_inWait);
    g_inWait = -1;
  }
  return g_realWait(ev, timeoutMs, wakeFd);
}

void SayWhenWaiting(int fd) {
  static win16::display::Backend saying;
  saying           = *win16::user::ReplaceBackendForTest(nullptr);
  g_realWait       = saying.nextEvent;
  saying.nextEvent = SayingWait;
  g_inWait         = fd;
  win16::user::ReplaceBackendForTest(&saying);
}

// Runs a window's message loop until the session ends; `ready` hears when
// the child is in its wait: the loop's, or with saveFirst the save's.
void RunChild(int ready, WNDPROCPTR proc = SessionProc,
              bool saveFirst = false) {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  WNDCLASS wc{};
  wc.lpfnWndProc   = proc;
  wc.hInstance     = 1;
  wc.lpszClassName = "Session";
  RegisterClass(&wc);
  HWND h = CreateWindow("Session", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0,
                        0, 1, 0);
  if (!h)
    _exit(3);
  if (saveFirst) { // a save that waits for the lock when the signal comes
    Say(ready);
    Log("write", Save());
  } else {
    SayWhenWaiting(ready);
  }
  MSG m;
  while (GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  _exit(5); // the loop must not end by itself
}

// Starts RunChild in a child process whose SIGHUP and SIGINT have the
// given disposition, logging to a new file named after `name`, and waits
// until it is in its wait.
void StartSessionChild(const char *name, sighandler_t disposition, pid_t *pid) {
  g_file = ::testing::TempDir() + name + std::to_string(getpid()) + ".txt";
  remove(g_file.c_str());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  *pid = fork();
  ASSERT_GE(*pid, 0);
  if (*pid == 0) {
    close(fds[0]);
    signal(SIGHUP, disposition);
    signal(SIGINT, disposition);
    RunChild(fds[1]);
  }
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
}

// The child must end with status 0 after both session messages.
void ExpectCleanEnd(pid_t pid, bool reaped = false, int status = 0) {
  if (!reaped) {
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  FILE *f = fopen(g_file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  size_t n     = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n), "query 0\nend 1\n");
  remove(g_file.c_str());
}

TEST(Session, EndSignalsEndTheSessionCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    pid_t pid = -1;
    // However the tests were started (a background job of a script
    // ignores SIGINT), the child starts with the default dispositions.
    StartSessionChild("user_session_", SIG_DFL, &pid);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kill(pid, sig);
    ExpectCleanEnd(pid);
  }
}

// A hang-up or an interrupt ignored when the program started (nohup, a
// background job of a script) stays ignored; SIGTERM still ends it.
TEST(Session, SignalsIgnoredAtStartStayIgnored) {
  pid_t pid = -1;
  StartSessionChild("user_session_ign_", SIG_IGN, &pid);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  kill(pid, SIGHUP);
  kill(pid, SIGINT);
  // A signal it takes would wake it at once: asleep again, it has let
  // both go by.
  ASSERT_TRUE(waits::WaitUntilAsleep(pid));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by an ignored signal";
  kill(pid, SIGTERM);
  ExpectCleanEnd(pid);
}

// Another writer holds the settings lock for good. The end still comes
// at once: the wait of a save gives up when an end signal arrives,
// whether the save runs at the end or was waiting when the signal came.
TEST(Session, SettingsLockDoesNotHoldUpTheEnd) {
  struct {
    const char *name;
    bool saveFirst;
    const char *log;
  } const cases[] = {
      {"save at the end", false, "end write 0\n"},
      {"signal during a save", true, "write 0\nend write 0\n"},
  };
  std::string dir =
      ::testing::TempDir() + "user_session_lock_" + std::to_string(getpid());
  g_ini  = dir + ".ini";
  g_file = dir + ".txt";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    remove(g_file.c_str());
    remove(g_ini.c_str());
    int held = open((g_ini + ".tmp").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunChild(fds[1], LockProc, c.saveFirst);
    }
    close(fds[1]);
    char ch;
    ASSERT_EQ(read(fds[0], &ch, 1), 1);
    close(fds[0]);
    // Asleep: in the loop's wait, or the save's wait for the lock.
    ASSERT_TRUE(waits::WaitUntilAsleep(pid));
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double secs =
        double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // One wait for the lock alone would last 2 seconds.
    EXPECT_LT(secs, 1.5) << "the end waited for the lock";
    FILE *f = fopen(g_file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    size_t n     = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(buf, n), c.log);
    close(held);
  }
  remove(g_file.c_str());
  remove(g_ini.c_str());
  remove((g_ini + ".tmp").c_str());
}

// Takes every free file descriptor but `spare` of them.
void FillDescriptors(int spare) {
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;)
    taken.push_back(fd);
  for (int i = 0; i < spare && !taken.empty(); ++i) {
    close(taken.back());
    taken.pop_back();
  }
}

// A display whose wait, like SDL's, goes on through a signal until its
// time is up (forever for -1), and sees nothing but the wake pipe.
bool StubbornWait(win16::display::Event *, int timeoutMs, int wakeFd) {
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pollfd p{wakeFd, POLLIN, 0};
    if (wakeFd >= 0 && poll(&p, 1, 5) > 0)
      return false;
    if (wakeFd < 0)
      usleep(5000);
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (now.tv_sec - start.tv_sec) * 1000 +
              (now.tv_nsec - start.tv_nsec) / 1000000;
    if (timeoutMs == 0 || (timeoutMs > 0 && ms >= timeoutMs))
      return false;
  }
}

// With one descriptor to spare the fonts open but the wake pipe cannot
// be made: an end signal must still end the session, and soon.
TEST(Session, EndComesWithoutTheWakePipe) {
#ifdef VESTROLA_UBSAN_BUILD
  GTEST_SKIP() << "UBSan's pointer checks need file descriptors of their own";
#endif
  g_file = ::testing::TempDir() + "user_session_nopipe_" +
           std::to_string(getpid()) + ".txt";
  remove(g_file.c_str());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    signal(SIGHUP, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    FillDescriptors(1);
    std::string error;
    if (!win16::user::StartDisplay(&error)) {
      fprintf(stderr, "%s\n", error.c_str());
      _exit(6);
    }
    static win16::display::Backend stubborn;
    stubborn           = *win16::user::ReplaceBackendForTest(nullptr);
    stubborn.nextEvent = StubbornWait;
    win16::user::ReplaceBackendForTest(&stubborn);
    RunChild(fds[1]);
  }
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
  kill(pid, SIGTERM);
  int status = 0;
  if (!waits::WaitForExit(pid, 2000, &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "still running 2 s after SIGTERM";
  }
  ExpectCleanEnd(pid, true, status);
}

// No descriptor at all: the display does not start, and says why in one
// line, rather than showing boxes without text.
TEST(Session, FontsThatCannotOpenStopTheStart) {
#ifdef VESTROLA_UBSAN_BUILD
  GTEST_SKIP() << "UBSan's pointer checks need file descriptors of their own";
#endif
  FillDescriptors(0);
  std::string error;
  EXPECT_FALSE(win16::user::StartDisplay(&error));
  EXPECT_FALSE(win16::user::DisplayStarted());
  EXPECT_EQ(error, "cannot open the System font (fonts-wine) nor Liberation "
                   "Sans (fonts-liberation): too many open files");
}
#endif // _WIN32

} // namespace

// A display that cannot say when it goes (a page, hidden or left) tells
// the session's end as an event: every top-level window is asked, then
// told, under the same rule as for the signals, and the program goes on.
std::vector<std::pair<HWND, std::string>> g_told;

LRESULT ToldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION || msg == WM_ENDSESSION) {
    g_told.emplace_back(hwnd, msg == WM_ENDSESSION
                                  ? "end " + std::to_string(wParam)
                                  : std::string("query"));
    return msg == WM_QUERYENDSESSION;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Session, DisplayEventAsksTellsAndGoesOn) {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  WNDCLASS wc{};
  wc.lpfnWndProc   = ToldProc;
  wc.hInstance     = 1;
  wc.lpszClassName = "Told";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND a =
      CreateWindow("Told", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 1, 0);
  HWND b = CreateWindow("Told", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, 0, 0,
                        1, 0);
  ASSERT_TRUE(a && b);
  TestPumpMessages();
  g_told.clear();
  win16::display::Event ev;
  ev.type = win16::display::EventType::EndSession;
  win16::user::PushInput(ev);
  TestPumpMessages();
  std::vector<std::pair<HWND, std::string>> want = {
      {a, "query"}, {b, "query"}, {a, "end 1"}, {b, "end 1"}};
  std::sort(want.begin(), want.begin() + 2);
  std::sort(want.begin() + 2, want.end());
  std::vector<std::pair<HWND, std::string>> got = g_told;
  if (got.size() == 4) {
    std::sort(got.begin(), got.begin() + 2);
    std::sort(got.begin() + 2, got.end());
  }
  EXPECT_EQ(got, want);
  EXPECT_TRUE(IsWindow(a) && IsWindow(b)) << "the program goes on";
  DestroyWindow(a);
  DestroyWindow(b);
}
