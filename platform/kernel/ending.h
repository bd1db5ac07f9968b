// ending.h - the process has been asked to end (SIGTERM, SIGHUP, SIGINT).
// USER raises the flag from its signal handler; KERNEL's waits look at it,
// so that nothing a blocked wait is after can hold up the end.
#pragma once

namespace win16::kernel {

// Safe to call from a signal handler.
void RequestEnd();
bool EndRequested();

} // namespace win16::kernel
