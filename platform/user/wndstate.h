// wndstate.h - private to USER's rooms (controls, dialog manager, menus,
// message boxes) and COMMDLG: the one way a window class, a dialog
// procedure or the dialog manager keeps state of its own per window, made
// at WM_NCCREATE and dropped at WM_NCDESTROY.
#pragma once

#include "win16.h"

#include <map>
#include <memory>
#include <new>

namespace win16 {

// A kind of window whose windows each keep a State: how the procedure
// makes it, hands it the messages, drops it and runs out of memory.
// Result is what the procedure answers: LRESULT for a window procedure,
// BOOL for a dialog procedure.
template <class State, class Result = LRESULT> struct StateClass {
  // The state of a new window, from its CREATESTRUCT (null from a caller
  // that gave none); null makes no state.
  std::unique_ptr<State> (*create)(HWND hwnd, const CREATESTRUCT *cs);
  // Every message after WM_NCCREATE and before WM_NCDESTROY.
  using Handler = Result (*)(State &state, HWND hwnd, UINT msg, WPARAM wParam,
                             LPARAM lParam);
  Handler handle;
  // At WM_NCDESTROY, before the state goes; may be null.
  void (*destroy)(State &state, HWND hwnd);
  // Memory ran out in a window that has its state: tells whoever must
  // know; may be null.
  void (*outOfMemory)(State &state, HWND hwnd);
  // The answer then (WM_NCCREATE is refused: the window is not made).
  Result errSpace;
  // The state of each window, by handle.
  std::map<HWND, std::unique_ptr<State>> states;
};

// The create of a state that needs nothing from the CREATESTRUCT.
template <class State>
std::unique_ptr<State> CreateState(HWND, const CREATESTRUCT *) {
  return std::make_unique<State>();
}

// The state of a window, or null.
template <class State, class Result>
State *FindState(StateClass<State, Result> &cls, HWND hwnd) {
  auto it = cls.states.find(hwnd);
  return it == cls.states.end() ? nullptr : it->second.get();
}

// How a window procedure passes on what its state does not take, and
// refuses a window.
struct WindowForm {
  using Result = LRESULT;
  static LRESULT Pass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  static LRESULT Refuse(HWND) { return FALSE; }
};

// The same for a dialog procedure: FALSE leaves the message to the dialog
// manager; a refusal is its answer through DWL_MSGRESULT.
struct DialogForm {
  using Result = BOOL;
  static BOOL Pass(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  static BOOL Refuse(HWND hDlg) {
    SetWindowLong(hDlg, DWL_MSGRESULT, FALSE);
    return TRUE;
  }
};

// The one place where per-window state is made (WM_NCCREATE), dropped
// (WM_NCDESTROY) and where running out of memory ends; a message without
// state (before WM_NCCREATE, or after a failed one) is passed on as the
// Form says.
template <class State, class Form,
          StateClass<State, typename Form::Result> &cls>
typename Form::Result StateDispatch(HWND hwnd, UINT msg, WPARAM wParam,
                                    LPARAM lParam) {
  try {
    if (msg == WM_NCCREATE) {
      std::unique_ptr<State> state =
          cls.create(hwnd, (const CREATESTRUCT *)lParam);
      if (state)
        cls.states[hwnd] = std::move(state);
      return Form::Pass(hwnd, msg, wParam, lParam);
    }
    auto it = cls.states.find(hwnd);
    if (it == cls.states.end())
      return Form::Pass(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      if (cls.destroy)
        cls.destroy(*it->second, hwnd);
      cls.states.erase(hwnd);
      return Form::Pass(hwnd, msg, wParam, lParam);
    }
    return cls.handle(*it->second, hwnd, msg, wParam, lParam);
  } catch (const std::bad_alloc &) {
    if (State *state = FindState(cls, hwnd); state && cls.outOfMemory)
      cls.outOfMemory(*state, hwnd);
    return msg == WM_NCCREATE ? Form::Refuse(hwnd) : cls.errSpace;
  }
}

// The window procedure of every class that keeps per-window state.
template <class State, StateClass<State> &cls>
LRESULT StateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StateDispatch<State, WindowForm, cls>(hwnd, msg, wParam, lParam);
}

// The dialog procedure of every box that keeps per-window state. The
// dialog manager hands a box's lParamInit to WM_NCCREATE as the
// CREATESTRUCT's lpCreateParams, so the state is there before
// WM_INITDIALOG and whatever the controls send while they are made.
template <class State, StateClass<State, BOOL> &cls>
BOOL StateDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StateDispatch<State, DialogForm, cls>(hDlg, msg, wParam, lParam);
}

} // namespace win16
