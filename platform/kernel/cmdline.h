// cmdline.h - the command line a program's WinMain gets, built from the
// arguments of its Linux process.
#pragma once

#include <string>

namespace win16::kernel {

// The arguments after the program's name joined into one line, as a
// Windows command line: each argument that is empty or holds a blank, a
// tab or a double quote is put in double quotes, with every quote in it
// and the backslashes right before a quote (or before the closing quote)
// escaped by a backslash each. Any Linux file name survives the trip;
// the program splits the line by the same rules.
std::string JoinCommandLine(int argc, const char *const *argv);

} // namespace win16::kernel
