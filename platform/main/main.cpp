// main.cpp - the process entry of a windowed program: start the display,
// then hand over to the program's WinMain.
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
  std::string cmdline;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      cmdline += ' ';
    cmdline += argv[i];
  }
  return WinMain(1, 0, cmdline.data(), SW_SHOWNORMAL);
}
