// nochild.cpp - wait4 for the tests built for node, whose C library lacks
// it: fork always fails there, so no child is ever waited for. The tests
// that fork are left out by name (tests/web/CMakeLists.txt).
#include <cerrno>
#include <sys/resource.h>
#include <sys/types.h>

extern "C" pid_t wait4(pid_t, int *, int, struct rusage *) {
  errno = ECHILD;
  return -1;
}
