// resident.h - what a child process may hold resident beyond its parent
// when it reads a file whose header promises far more pixels than it has.
#pragma once

// A forked child's resident size: not on Windows.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer keeps a shadow byte for every 8 bytes of a block, and
// writes it for a new block: 2 GB cost 256 MB of shadow under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kShadowKB = 2147385336L / 8 / 1024;
#else
constexpr long kShadowKB = 0;
#endif

// Runs work() in a child process, which ends with work()'s status, and
// expects status 0 and at most extraKB (plus the sanitizer's shadow)
// resident beyond what this process holds: the child starts with that.
template <class Work> void ExpectChildHoldsLittle(long extraKB, Work work) {
  struct rusage self {};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &self), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0)
    _exit(work());
  int status = 0;
  struct rusage child {};
  ASSERT_EQ(wait4(pid, &status, 0, &child), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // ru_maxrss is in KB.
  EXPECT_LT(child.ru_maxrss, self.ru_maxrss + extraKB + kShadowKB)
      << "resident KB: " << child.ru_maxrss << " (this process "
      << self.ru_maxrss << ")";
}

#endif // _WIN32
