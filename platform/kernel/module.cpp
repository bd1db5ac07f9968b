// module.cpp - the module's file name, procedure instances and the tick
// count.
#include "win16.h"
#include "win16test.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include "winsys.h"
#endif

namespace {
std::string g_testModulePath; // set by TestSetModuleFileName
bool g_testModule = false;
#ifdef __EMSCRIPTEN__
// Emscripten starts with a umask of 0777, which would make every new file
// mode 0, unreadable to the program that wrote it.
const bool g_umaskSet = [] {
  umask(022);
  return true;
}();
#endif
} // namespace

void TestSetModuleFileName(LPCSTR lpszPath) {
  g_testModule     = lpszPath != nullptr;
  g_testModulePath = lpszPath ? lpszPath : "";
}

// The full path of the running executable, cut to the buffer and
// NUL-terminated; the length copied. The instance handle does not matter:
// every program here is one module.
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize) {
  (void)hInstance;
  if (!lpFilename || nSize <= 0)
    return 0;
  char path[WIN16_MAX_PATH];
  ssize_t n;
  if (g_testModule) {
    n = ssize_t(std::min(g_testModulePath.size(), sizeof path - 1));
    memcpy(path, g_testModulePath.data(), size_t(n));
  } else {
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
#ifdef __EMSCRIPTEN__
    // No /proc in a page: the page names the program's place, and
    // without it there is none.
    const char *env = getenv("WIN16_MODULE");
    std::string p   = env ? env : "";
#else
    std::string p = win16::winsys::ModulePath();
#endif
    n = p.empty() ? -1 : ssize_t(std::min(p.size(), sizeof path - 1));
    if (n > 0)
      memcpy(path, p.data(), size_t(n));
#else
    n = readlink("/proc/self/exe", path, sizeof path - 1);
#endif
  }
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
