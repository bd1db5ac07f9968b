// sdlpriv.h - private to the SDL display: what its files share. sdl.cpp
// is the backend and its slots, sdlevents.cpp turns SDL's events into
// ours, and one system file does what only its system needs: sdlx11.cpp
// on X (and Wayland), sdlwin32.cpp on Windows.
#pragma once

#include "display/display.h"

#include <SDL.h>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace win16::display::sdl {

// Where USER wants each window: re-applied whenever the native window may
// have forgotten (it is shown, or SDL re-created it behind our back).
extern std::map<SDL_Window *, SDL_Rect> g_places;
extern bool g_noWM;    // minimizing does nothing without a WM
extern bool g_wayland; // SDL runs on Wayland

// Logical pixels to device pixels and back (rounding down, also left of
// and above the screen's origin).
int Dev(int v);
int Logical(int v);
// The USER window of an SDL window id; 0 for none.
WindowId IdOf(Uint32 windowID);
// Whether a window's focus report is not the activation USER asked for.
bool StaleFocus(SDL_Window *w);

// Adds an event for NextEvent to give out, stamped now.
void Queue(Event e);
// The drop target's questions and answers, at device pixels on the screen.
bool WouldTake(WindowId id, int x, int y);
void Dropped(WindowId id, int x, int y, std::vector<std::string> &&names,
             uint32_t drop);
bool NextEvent(Event *event, int timeoutMs, int wakeFd);

// What each system does for itself (sdlx11.cpp, sdlwin32.cpp).
// Before SDL starts: the connection, SDL's hints for this system.
bool SystemStart(std::string *error);
// Once SDL runs (which of its drop events we take).
void SystemStarted();
// Before SDL_Quit, and after it (also when SDL_Init failed).
void SystemStopping();
void SystemStopped();
// The slots that only this system fills.
void FillSystemSlots(Backend *b);
// Whether a window manager decides where windows go and minimizes them.
bool WindowManagerRuns();
// The desktop's own scale where the environment names none.
int DesktopScale();
// The name, class and owner the system groups a window by.
void SetIdentity(SDL_Window *w);
// Readies the drop target once SDL has a window.
void StartDropTarget(SDL_Window *w);
// A window about to be destroyed.
void ForgetWindow(SDL_Window *w);
// Shows c of the surface where SDL's window surface cannot (ws null or 8
// bits); false where SDL's blit should draw it.
bool PresentNative(SDL_Window *w, const Surface &s, const IRect &c);
// An event only this system has; true when it is taken.
bool TranslateSystem(const SDL_Event &e);
// Every mouse button is up again.
void ButtonsReleased();
// The focus of one of our windows went to another program (not to
// another of our windows).
bool FocusLeftProgram();
// Adds what came outside SDL's queue since the last look.
void PumpSystem();
// Waits up to ms; true when wakeFd (-1: none) became readable.
bool WaitSlice(int ms, int wakeFd);

} // namespace win16::display::sdl
