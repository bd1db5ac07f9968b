// xconnect.h - private to the SDL display: why an X server cannot be
// reached (xconnect.cpp), and how long one may take to answer.
#pragma once

#include <string>

namespace win16::display {

// Why the X server that `display` (a DISPLAY value) names takes no
// connection, as its socket tells ("No such file or directory": none
// runs; "Connection refused"); "" when the socket takes one.
std::string XSocketProblem(const char *display);
// How long a server that takes the connection may take to answer it: a
// slow one, on a loaded machine, is still there.
constexpr int kXAnswerMs = 10000;

} // namespace win16::display
