// ending.cpp - the flag that the end signals raise.
#include "kernel/ending.h"

#include <csignal>

namespace {
volatile sig_atomic_t g_endRequested = 0;
}

namespace win16::kernel {

void RequestEnd() {
  g_endRequested = 1;
}

bool EndRequested() {
  return g_endRequested != 0;
}

} // namespace win16::kernel
