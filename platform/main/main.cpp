// main.cpp - the process entry of a windowed program: start the display,
// then hand over to the program's WinMain with its command line. Without
// a display the program still runs until it makes its first window, so
// that it can answer its command line (--help, --version) anywhere.
#include "../internal/cmdline.h"
#include "../internal/user.h"
#include "win16.h"

#include <string>

int main(int argc, char **argv) {
  std::string error;
  if (!win16::user::StartDisplay(&error))
    win16::user::DeferDisplayFailure(error);
  std::string cmdline = win16::kernel::JoinCommandLine(argc, argv);
  return WinMain(1, 0, cmdline.data(), SW_SHOWNORMAL);
}
