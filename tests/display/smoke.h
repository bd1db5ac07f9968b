// smoke.h - what the programs that test a real display share: their
// GoogleTest entry, their windows, a wait that lets the message loop and
// the X server settle for a while, and one that pumps until a condition
// holds.
#pragma once

// gtest first: Xlib, which some of them include, defines macros (None,
// Bool) that its headers use as names.
#include <gtest/gtest.h>

#include "win16.h"

#include <cstdint>
#include <string>

// The instance handle that WinMain was given.
inline HINSTANCE &SmokeInstance() {
  static HINSTANCE instance = 0;
  return instance;
}

// Runs the program's tests: the whole of a smoke program's WinMain once
// its command line is read.
inline int RunSmokeTests(HINSTANCE hInstance, const char *program) {
  SmokeInstance() = hInstance;
  std::string name(program);
  int argc     = 1;
  char *argv[] = {&name[0], nullptr};
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// A class of the program's windows, with the arrow cursor.
inline BOOL RegisterSmokeClass(LPCSTR name, WNDPROCPTR proc, HICON icon = 0,
                               HBRUSH background = 0) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = proc;
  wc.hInstance     = SmokeInstance();
  wc.hCursor       = LoadCursor(0, IDC_ARROW);
  wc.hIcon         = icon;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

// A main window as the application's: a captioned popup that can be
// minimized, no owner; hidden until shown.
inline HWND CreateSmokeMain(LPCSTR cls, LPCSTR title, int x, int y, int cx,
                            int cy) {
  return CreateWindow(cls, title,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                      cx, cy, 0, 0, SmokeInstance(), nullptr);
}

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

// Pumps until `done` holds, at most `ms`.
template <class F> bool PumpUntil(int ms, F done) {
  for (int t = 0; t < ms; t += 50) {
    if (done())
      return true;
    Pump(50);
  }
  return done();
}
