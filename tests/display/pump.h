// pump.h - for the programs that test a real display: lets the message
// loop and the X server settle for a while.
#pragma once

#include "win16.h"

#include <cstdint>

inline void Pump(int ms) {
  DWORD end = GetTickCount() + DWORD(ms);
  MSG m;
  // One wake-up timer: a new one per wait would pile up and flood the loop.
  UINT tick = SetTimer(0, 0, 10, nullptr);
  while (int32_t(GetTickCount() - end) < 0) {
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    WaitMessage();
  }
  KillTimer(0, tick);
}
