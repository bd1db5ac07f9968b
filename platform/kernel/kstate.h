// kstate.h - KERNEL state that the GDI objects share: the call trace, the
// pending faults and the counts that the test interface reports.
#pragma once

#include "win16.h"

#include <string>

namespace win16::kernel {

// Appends one line to the call trace when tracing is on.
void Trace(const std::string &line);
bool Tracing();

// Fault injection: each returns true when this call is the one that
// must fail (and clears that fault). *result gets the injected count.
bool TakeAllocFault();
bool TakeReadFault(UINT *result);
bool TakeWriteFault(UINT *result);

// Counts kept by the parts that own them.
int GlobalBlockCount();
int GlobalLockCount();
int OpenFileCount();

} // namespace win16::kernel
