// waits.h - a test waits for what another process has reached or done
// (asleep in a wait, ended), seen by the system, never for a span of time
// guessed to be enough. Every wait has a generous bound, so that a
// process that never gets there fails the test instead of hanging it.
#pragma once

// Processes are watched through /proc and pidfds: not on Windows.
#ifndef _WIN32

#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace waits {

inline long MsSince(const struct timespec &since) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return long(now.tv_sec - since.tv_sec) * 1000 +
         long(now.tv_nsec - since.tv_nsec) / 1000000;
}

// The scheduler's state letter of the process ('R' running, 'S' asleep
// in a wait that a signal ends, 'Z' ended...); 0 once it is gone.
inline char ProcessState(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE *f          = fopen(path.c_str(), "r");
  if (!f)
    return 0;
  char buf[512] = {};
  size_t n      = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n]            = '\0';
  const char *close = strrchr(buf, ')'); // the name may hold blanks
  return close && close[1] == ' ' ? close[2] : 0;
}

// True when one of the process's open files is `path`.
inline bool HoldsOpen(pid_t pid, const std::string &path) {
  char real[4096];
  std::string want = realpath(path.c_str(), real) ? real : path;
  std::string fds  = "/proc/" + std::to_string(pid) + "/fd";
  bool held        = false;
  if (DIR *d = opendir(fds.c_str())) {
    while (struct dirent *e = readdir(d)) {
      char target[4096];
      ssize_t n =
          readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, size_t(n)) == want)
        held = true;
    }
    closedir(d);
  }
  return held;
}

// Waits until the process sleeps in a wait that only a signal or input
// ends (a poll, a read, a lock's retry), or has ended; with `holding`,
// a sleep once it has that file open. A signal sent to it or input
// written for it wakes it at once, so the wait that follows the sending
// sees it run first. False when it is still busy after 10 s.
inline bool WaitUntilAsleep(pid_t pid, const std::string &holding = "") {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    char state = ProcessState(pid);
    if (state == 'Z' || state == 0)
      return true;
    if (state == 'S' && (holding.empty() || HoldsOpen(pid, holding)))
      return true;
    if (MsSince(start) > 10000)
      return false;
    sched_yield();
  }
}

// Waits until the pipe that `fd` is an end of holds no unread bytes: its
// reader has taken everything written so far. False after 10 s.
inline bool WaitUntilDrained(int fd) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int unread = 0;
    if (ioctl(fd, FIONREAD, &unread) != 0)
      return false;
    if (unread == 0)
      return true;
    if (MsSince(start) > 10000)
      return false;
    sched_yield();
  }
}

// Waits until the child ends, at most timeoutMs, and reaps it; false,
// with the child left running, when it has not ended by then.
inline bool WaitForExit(pid_t pid, int timeoutMs, int *status) {
#ifdef SYS_pidfd_open
  int fd = int(syscall(SYS_pidfd_open, pid, 0));
#else
  int fd = -1;
  (void)timeoutMs;
#endif
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    close(fd);
    if (ready <= 0)
      return false;
  }
  // Without pidfds the reaping waits unbounded; the test run's own
  // time limit is the bound then.
  return waitpid(pid, status, 0) == pid;
}

} // namespace waits

#endif // _WIN32
