// sdlwin32.cpp - the SDL display's Windows side: the system manages every
// window, the monitor's DPI gives the scale, Explorer's drops come through
// SDL, and the system's own messages (activation, the end of the session)
// through KERNEL's watch. SDL_syswm.h is not included: on Windows it
// brings the system's <windows.h>, whose names our headers declare too.
#include "display/sdlpriv.h"
#include "winsys.h"

#include <algorithm>
#include <cmath>

namespace win16::display::sdl {
namespace {

// Set when another program becomes the active one; turned into events by
// PumpSystem.
bool g_appDeactivated = false;

void OnAppDeactivated() {
  g_appDeactivated = true;
}

// The files of the drop under way (SDL_DROPBEGIN to SDL_DROPCOMPLETE).
std::vector<std::string> g_dropping;
Uint32 g_dropWindow = 0;
uint32_t g_drops    = 0;

} // namespace

bool SystemStart(std::string *) {
  SDL_SetMainReady();
  winsys::WatchSystem(OnAppDeactivated);
  return true;
}

void SystemStarted() {
  // Explorer's drops come through SDL: the files of one drop, whole.
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
}

void SystemStopping() {}

void SystemStopped() {}

// The system manages every window.
bool WindowManagerRuns() {
  return true;
}

// The main monitor's DPI, 96 a step, rounded (the program is DPI aware,
// so the system does not stretch its windows itself).
int DesktopScale() {
  float ddpi = 0, hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || !(hdpi > 0))
    return 1;
  return std::max(1, int(std::lround(hdpi / 96)));
}

void SetIdentity(SDL_Window *) {}

void StartDropTarget(SDL_Window *) {}

// Windows gives popups the mouse by its capture: no grab to let go.
void ForgetWindow(SDL_Window *) {}

bool PresentNative(SDL_Window *, const Surface &, const IRect &) {
  return false;
}

bool TranslateSystem(const SDL_Event &e) {
  switch (e.type) {
  case SDL_DROPBEGIN:
    g_dropping.clear();
    g_dropWindow = e.drop.windowID;
    return true;
  case SDL_DROPFILE:
    if (e.drop.file) {
      g_dropping.push_back(e.drop.file);
      SDL_free(e.drop.file);
    }
    return true;
  case SDL_DROPCOMPLETE: {
    WindowId id = IdOf(g_dropWindow ? g_dropWindow : e.drop.windowID);
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    if (id && !g_dropping.empty() && WouldTake(id, x, y))
      Dropped(id, x, y, std::move(g_dropping), ++g_drops);
    g_dropping.clear();
    g_dropWindow = 0;
    return true;
  }
  }
  return false;
}

void ButtonsReleased() {}

// The system tells the loss of the activation itself (OnAppDeactivated).
bool FocusLeftProgram() {
  return false;
}

void PumpSystem() {
  if (g_appDeactivated) {
    g_appDeactivated = false;
    Event ev;
    ev.type = EventType::Deactivate;
    Queue(ev);
  }
}

bool WaitSlice(int ms, int) {
  SDL_Delay(Uint32(ms)); // no wake-up descriptor on Windows
  return false;
}

namespace {

// Windows always has its desktop.
bool Available() {
  return true;
}

bool ShowMoveOutline(const IRect *) {
  return false; // windows move live
}

// SDL has taken the files already: nothing is told back.
void FinishDrop(uint32_t, bool) {}

} // namespace

void FillSystemSlots(Backend *b) {
  b->available       = Available;
  b->showMoveOutline = ShowMoveOutline;
  b->finishDrop      = FinishDrop;
}

} // namespace win16::display::sdl
