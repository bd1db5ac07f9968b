// testapi.cpp - the test interface of the KERNEL part: pending faults,
// counts of what is still allocated, and the call trace.
#include "hooks.h"
#include "kernel/kstate.h"
#include "win16test.h"

#include <new>
#include <string>

namespace {

struct Fault {
  int countdown = 0; // 0: off; 1: the next call fails
  UINT result   = 0;
};

Fault g_alloc, g_read, g_write;

bool Take(Fault &f, UINT *result) {
  if (f.countdown <= 0)
    return false;
  if (--f.countdown > 0)
    return false;
  if (result)
    *result = f.result;
  return true;
}

bool g_tracing = false;
// Every line ends with '\n' while collecting.
std::string &TraceLines() {
  static std::string s;
  return s;
}
// What TestTraceText last handed out.
std::string &Snapshot() {
  static std::string s;
  return s;
}

} // namespace

namespace win16::kernel {

bool Tracing() {
  return g_tracing;
}

void Trace(const std::string &line) {
  if (!g_tracing)
    return;
  try {
    TraceLines() += line;
    TraceLines() += '\n';
  } catch (const std::bad_alloc &) {
  }
}

bool TakeAllocFault() {
  return Take(g_alloc, nullptr);
}
bool TakeReadFault(UINT *result) {
  return Take(g_read, result);
}
bool TakeWriteFault(UINT *result) {
  return Take(g_write, result);
}

} // namespace win16::kernel

void TestFailGlobalAlloc(int nth) {
  g_alloc = {nth > 0 ? nth : 0, 0};
}
void TestFailRead(int nth, UINT result) {
  g_read = {nth > 0 ? nth : 0, result};
}
void TestFailWrite(int nth, UINT result) {
  g_write = {nth > 0 ? nth : 0, result};
}
void TestClearFaults(void) {
  g_alloc = g_read = g_write = Fault{};
}

void TestGetCounts(TESTCOUNTS *counts) {
  if (!counts)
    return;
  *counts              = TESTCOUNTS{};
  counts->globalBlocks = win16::kernel::GlobalBlockCount();
  counts->globalLocks  = win16::kernel::GlobalLockCount();
  counts->openFiles    = win16::kernel::OpenFileCount();
  if (win16::hooks::countGdiObjects)
    win16::hooks::countGdiObjects(counts);
  counts->windows =
      win16::hooks::countWindows ? win16::hooks::countWindows() : 0;
}

// On: starts a new trace. Off: stops and keeps the lines collected.
void TestTrace(BOOL bOn) {
  g_tracing = bOn != FALSE;
  if (g_tracing) {
    TraceLines().clear();
    Snapshot().clear();
  }
}

const char *TestTraceText(void) {
  try {
    Snapshot() = TraceLines();
    if (!Snapshot().empty())
      Snapshot().pop_back(); // lines are joined, not terminated
  } catch (const std::bad_alloc &) {
    Snapshot().clear();
  }
  return Snapshot().c_str();
}
