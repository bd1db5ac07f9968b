// main.cpp - the process entry of a windowed program: start the display,
// then hand over to the program's WinMain with its command line. Without
// a display the program still runs until it makes its first window, so
// that it can answer its command line (--help, --version) anywhere.
#include "kernel/cmdline.h"
#include "user/user.h"
#ifdef __EMSCRIPTEN__
#include "display/display.h"

#include <emscripten.h>
#endif
#include "win16.h"
#ifdef _WIN32
#include "../internal/winsys.h"
#endif

#include <string>

#ifdef __EMSCRIPTEN__
// A caret that never blinks, set by the page before the program starts
// (a test's steady pixels). Here rather than in the page's display, which
// calls nothing of USER's.
extern "C" EMSCRIPTEN_KEEPALIVE void canvas_caret_blink(unsigned ms) {
  SetCaretBlinkTime(ms);
}
#endif

int main(int argc, char **argv) {
  std::string error;
  if (!win16::user::StartDisplay(&error))
    win16::user::DeferDisplayFailure(error);
#ifdef _WIN32
  // The C runtime's argv is in the ANSI code page: the system's own wide
  // command line, in UTF-8, names every file.
  win16::winsys::UseArguments(&argc, &argv);
#endif
  std::string cmdline = win16::kernel::JoinCommandLine(argc, argv);
#ifdef __EMSCRIPTEN__
  // The page outlives the program: it shows the empty desktop at the end.
  int rc = WinMain(1, 0, cmdline.data(), SW_SHOWNORMAL);
  win16::display::ProgramEnded(rc);
  return rc;
#else
  return WinMain(1, 0, cmdline.data(), SW_SHOWNORMAL);
#endif
}
