// unprivileged.h - a child process that runs as an ordinary user, for the
// tests of permissions (a read-only folder or file, another user's file).
// Permission checks do not hold for root, so when the tests run as root
// the child becomes nobody (65534), and what the test made for it is
// handed over with GiveToWriter; otherwise the child just stays us.
#pragma once

// Users, groups and forked children: not on Windows.
#ifndef _WIN32

#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

constexpr uid_t kNobody = 65534;

// Makes a file or folder the writer's own (a no-op unless root).
inline bool GiveToWriter(const std::string &path) {
  return geteuid() != 0 || chown(path.c_str(), kNobody, kNobody) == 0;
}

// In a child: becomes the writer for good, or ends the child with 98.
inline void DropToWriter() {
  if (geteuid() != 0)
    return;
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) ||
      setresuid(kNobody, kNobody, kNobody) != 0)
    _exit(98);
}

// Runs fn in a child, as the writer when drop is set, and gives its exit
// code, or minus the signal that ended it.
inline int InChild(bool drop, const std::function<int()> &fn) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (drop)
      DropToWriter();
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Whether links of another user can be made in dir: as root, where the
// file system keeps owners (under node in a page it does not).
inline bool OthersLinksCanBeMade(const std::string &dir) {
  std::string probe = dir + "/probe-link";
  struct stat st;
  bool ok = geteuid() == 0 && symlink("x", probe.c_str()) == 0 &&
            lchown(probe.c_str(), kNobody, kNobody) == 0 &&
            lstat(probe.c_str(), &st) == 0 && st.st_uid == kNobody;
  unlink(probe.c_str());
  return ok;
}

} // namespace unprivileged

#endif // _WIN32
