// wndstate.h - private to USER's rooms (controls, dialog manager, menus,
// message boxes) and COMMDLG: the one way a window class keeps state of
// its own per window, made at WM_NCCREATE and dropped at WM_NCDESTROY.
#pragma once

#include "win16.h"

#include <map>
#include <memory>
#include <new>

namespace win16 {

// A window class whose windows each keep a State: how StateProc makes
// it, hands it the messages, drops it and runs out of memory.
template <class State> struct StateClass {
  // The state of a new window, from its CREATESTRUCT (null from a caller
  // that gave none).
  std::unique_ptr<State> (*create)(HWND hwnd, const CREATESTRUCT *cs);
  // Every message after WM_NCCREATE and before WM_NCDESTROY.
  using Handler = LRESULT (*)(State &state, HWND hwnd, UINT msg, WPARAM wParam,
                              LPARAM lParam);
  Handler handle;
  // At WM_NCDESTROY, before the state goes; may be null.
  void (*destroy)(State &state, HWND hwnd);
  // Memory ran out in a window that has its state: tells the parent.
  void (*outOfMemory)(State &state, HWND hwnd);
  // The answer then (WM_NCCREATE answers FALSE: the window is not made).
  LRESULT errSpace;
  // The state of each window, by handle.
  std::map<HWND, std::unique_ptr<State>> states;
};

// The window procedure of every class that keeps per-window state: the
// state is made at WM_NCCREATE and dropped at WM_NCDESTROY in this one
// place; a message without state (before WM_NCCREATE, or after a failed
// one) goes to DefWindowProc.
template <class State, StateClass<State> &cls>
LRESULT StateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (msg == WM_NCCREATE) {
      cls.states[hwnd] = cls.create(hwnd, (const CREATESTRUCT *)lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    auto it = cls.states.find(hwnd);
    if (it == cls.states.end() || !it->second)
      return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      if (cls.destroy)
        cls.destroy(*it->second, hwnd);
      cls.states.erase(it);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return cls.handle(*it->second, hwnd, msg, wParam, lParam);
  } catch (const std::bad_alloc &) {
    auto it = cls.states.find(hwnd);
    if (it != cls.states.end() && it->second)
      cls.outOfMemory(*it->second, hwnd);
    return msg == WM_NCCREATE ? FALSE : cls.errSpace;
  }
}

} // namespace win16
