// xdnd.h - the SDL display's drop target on X: files dragged from a file
// manager arrive through the XDND protocol (version 5), spoken on our own
// Xlib connection, and SDL's own drop handling stays off.
#pragma once

#include "display/display.h"

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <vector>

namespace win16::display::xdnd {

struct Hooks {
  // The USER window an X window of ours shows; 0 for none.
  WindowId (*idOf)(::Window w) = nullptr;
  // Whether a drop at root position x, y (device pixels) on `id` (0:
  // whatever window is there) would be taken now.
  bool (*wouldTake)(WindowId id, int x, int y) = nullptr;
  // A drop's names arrived; `drop` names it to Finish.
  void (*dropped)(WindowId id, int x, int y, std::vector<std::string> &&names,
                  uint32_t drop) = nullptr;
};

// Starts the target on `own` (ours) for the windows of `sdl` (SDL's
// connection to the same server): the protocol's messages to SDL's
// windows are taken out of its connection before SDL reads them.
bool Start(Display *own, Display *sdl, const Hooks &hooks);
bool Started();
// Tells every source still waiting that its drop was not taken.
void Stop();
// Marks an X window of SDL's as a drop target.
void MakeAware(::Window w);
// Handles what came for the target; never waits.
void Pump();
// Tells the source of `drop` whether its drop was taken.
void Finish(uint32_t drop, bool taken);

} // namespace win16::display::xdnd
