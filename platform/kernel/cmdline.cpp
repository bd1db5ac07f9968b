// cmdline.cpp - joins a process's arguments into a Windows command line.
#include "kernel/cmdline.h"

namespace win16::kernel {

namespace {

void AppendQuoted(std::string &line, const std::string &arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    // Backslashes count only in front of a quote: there each is doubled,
    // and the quote itself gets one more.
    if (c == '"')
      line.append(backslashes * 2 + 1, '\\');
    else
      line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\'); // before the closing quote
  line += '"';
}

} // namespace

std::string JoinCommandLine(int argc, const char *const *argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      line += ' ';
    AppendQuoted(line, argv[i]);
  }
  return line;
}

} // namespace win16::kernel
