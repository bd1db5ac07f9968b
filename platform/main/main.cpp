// main.cpp - the process entry of a windowed program: start the display,
// then hand over to the program's WinMain with its command line.
#include "../internal/cmdline.h"
#include "../internal/user.h"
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
  return WinMain(1, 0, cmdline.data(), SW_SHOWNORMAL);
}
