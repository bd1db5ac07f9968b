// pagefs.cpp - KERNEL's files in a page: the folders the program works in
// live in the browser's storage (web/storage.js keeps them), so a write
// there counts only once the storage holds it, and a completed file is
// stored (an output also offered as a download).
//
// Built only into the page itself (web/CMakeLists.txt), which has
// ASYNCIFY for the waits below; the node test suites have no page and
// keep every write as written.
#include "hooks.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, JsFileCompleted, (const char *path, int output), {
  Module.win16FileCompleted(UTF8ToString(path), output != 0);
});

// Waits for the browser's storage to take the file as written.
EM_ASYNC_JS(int, JsWriteKept, (int fd), {
  return (await Module.win16WriteKept(fd)) ? 1 : 0;
});
// clang-format on

struct InstallPageFiles {
  InstallPageFiles() {
    win16::hooks::fileCompleted = [](const char *path, bool output) {
      JsFileCompleted(path, output);
    };
    win16::hooks::writeKept = [](int fd) { return JsWriteKept(fd) != 0; };
  }
} g_install;

} // namespace
