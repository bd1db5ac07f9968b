// main.cpp - the process entry of a windowed program: start the display,
// then hand over to the program's WinMain with its command line.
#include "../internal/cmdline.h"
#include "../internal/user.h"
#ifdef __EMSCRIPTEN__
#include "../display/display.h"
#endif
#include "win16.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  std::string error;
  if (!win16::user::StartDisplay(&error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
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
