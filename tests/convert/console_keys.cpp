// console_keys.cpp - presses Ctrl+C for a program under Wine, as a user
// at its console would, once the program is writing:
//
//   console_keys FOLDER PROGRAM [ARG]...
//
// Starts PROGRAM in a console of this helper's own, waits until FOLDER
// holds a finished file and one of the writer's temporary files
// (.~*.tmp) beside it, presses
// Ctrl+C (which the helper itself takes and goes on) and exits with
// PROGRAM's exit status: 125 when it could not start, no temporary file
// came within a minute, or the key could not be sent.
#include "kernel/cmdline.h"
#include "winsys.h"

#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

namespace winsys = win16::winsys;

namespace {

void Ignore(int) {}

// Some files written, and one being written.
bool Writing(const std::string &folder) {
  bool temporary = false, finished = false;
  for (const std::string &name : winsys::FolderNames(folder)) {
    bool t = name.size() > 6 && name.compare(0, 2, ".~") == 0 &&
             name.compare(name.size() - 4, 4, ".tmp") == 0;
    temporary |= t;
    finished |= !t;
  }
  return temporary && finished;
}

int Stop(const winsys::Child &child, const char *why) {
  fprintf(stderr, "console_keys: %s\n", why);
  winsys::Kill(child.process);
  return 125;
}

} // namespace

int main() {
  std::vector<std::string> args = winsys::Arguments();
  if (args.size() < 4 || (args[1] != "c" && args[1] != "kill")) {
    fprintf(stderr, "usage: console_keys c|kill FOLDER PROGRAM [ARG]...\n");
    return 125;
  }
  if (!winsys::NewConsole()) {
    fprintf(stderr, "console_keys: no console\n");
    return 125;
  }
  winsys::WatchConsole(Ignore);
  // The program's path in quotes, then its arguments as Windows splits
  // them (the first of argv is the program's, left out).
  std::vector<const char *> argv;
  for (size_t i = 3; i < args.size(); i++)
    argv.push_back(args[i].c_str());
  std::string line =
      "\"" + args[3] + "\" " +
      win16::kernel::JoinCommandLine(int(argv.size()), argv.data());
  winsys::Child child;
  if (!winsys::StartCommandLine(line, &child)) {
    fprintf(stderr, "console_keys: cannot start %s\n", line.c_str());
    return 125;
  }
  unsigned long code = 125;
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Writing(args[2])) {
    if (winsys::WaitForEnd(child.process, 2, &code))
      return Stop(child, "the program ended before it wrote");
    if (std::chrono::steady_clock::now() > until)
      return Stop(child, "the program wrote no temporary file");
  }
  if (args[1] == "kill") {
    winsys::Kill(child.process);
    return 0;
  }
  if (!winsys::PressCtrlC())
    return Stop(child, "Ctrl+C could not be sent");
  winsys::WaitForEnd(child.process, -1, &code);
  return int(code);
}
