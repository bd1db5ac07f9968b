// session_test.cpp - the end of the session: SIGTERM makes the loop send
// WM_QUERYENDSESSION and WM_ENDSESSION, then the process exits with 0.
#include "testwnd.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

void RunChild(int ready) {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  WNDCLASS wc{};
  wc.lpfnWndProc   = SessionProc;
  wc.hInstance     = 1;
  wc.lpszClassName = "Session";
  RegisterClass(&wc);
  HWND h = CreateWindow("Session", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0,
                        0, 1, 0);
  if (!h)
    _exit(3);
  char c = 1;
  if (write(ready, &c, 1) != 1)
    _exit(4);
  MSG m;
  while (GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  _exit(5); // the loop must not end by itself
}

TEST(Session, SigtermEndsTheSessionCleanly) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    g_file = ::testing::TempDir() + "user_session_" + std::to_string(getpid()) +
             ".txt";
    remove(g_file.c_str());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunChild(fds[1]);
    }
    close(fds[1]);
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    usleep(50 * 1000); // into its wait
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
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
}

} // namespace
