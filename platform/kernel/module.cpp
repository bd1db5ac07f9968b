// module.cpp - the module's file name, procedure instances and the tick
// count.
#include "win16.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

// The full path of the running executable, cut to the buffer and
// NUL-terminated; the length copied. The instance handle does not matter:
// every program here is one module.
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize) {
  (void)hInstance;
  if (!lpFilename || nSize <= 0)
    return 0;
  char path[WIN16_MAX_PATH];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) {
    lpFilename[0] = '\0';
    return 0;
  }
  size_t len = std::min<size_t>(size_t(n), size_t(nSize) - 1);
  memcpy(lpFilename, path, len);
  lpFilename[len] = '\0';
  return static_cast<int>(len);
}

// No data segments to bind here: the procedure is its own instance.
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance) {
  (void)hInstance;
  return lpProc;
}

void FreeProcInstance(FARPROC lpProc) {
  (void)lpProc;
}

// Milliseconds of a monotonic clock; wraps after 49.7 days as on Windows.
DWORD GetTickCount(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}
