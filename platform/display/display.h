// display.h - the display backends behind the window system.
//
// A backend is one struct of function pointers. USER keeps every window,
// the pixels of each top-level window (its backing store) and the input
// queue; a backend only shows those pixels and reports what the user
// does. Two backends are registered: "sdl" (a real SDL window for every
// top-level window) and "headless" (a screen in memory, for tests).
#pragma once

#include "gdiobj.h"
#include "region.h"
#include "surface.h"

#include <cstdint>
#include <string>

namespace win16::display {

enum class EventType {
  MouseMove,
  MouseDown,
  MouseUp,
  Wheel,
  KeyDown,
  KeyUp,
  Char,      // one character, a Unicode code point below 0x10000
  Close,     // the window manager's close button
  Activate,  // the window manager gave the window the keyboard focus
  Minimized, // the window manager minimized the window
  Restored,  // ... and restored it
  Expose,    // the window's pixels must be shown again
  DropFiles, // files were dropped at x, y (the shell holds their names)
};

// Positions and sizes between USER and a backend are logical Win16
// pixels; a backend shows each of them as Scale() x Scale() device pixels.
// Event mouse positions are logical too.
struct Event {
  EventType type = EventType::MouseMove;
  HWND hwnd      = 0; // the top-level window of window events
  int x = 0, y = 0;   // mouse: logical screen pixels
  int button  = 0;    // 0 left, 1 right, 2 middle
  int vk      = 0;    // keys: the VK_ code
  uint32_t ch = 0;    // Char
  int delta   = 0;    // Wheel: 120 per notch, positive away from the user
  DWORD time  = 0;    // GetTickCount when it happened
};

struct Backend {
  const char *name;

  // --- start
  // Opens the display; false with a one-line reason when it cannot.
  bool (*start)(int cx, int cy, std::string *error);
  // Closes it (windows are gone by then).
  void (*stop)();

  // --- screen
  // The screen's size now, in device pixels.
  void (*screenSize)(int *cx, int *cy);
  // Changes the size of a virtual screen; null where the screen is real.
  void (*setScreenSize)(int cx, int cy);
  // The size of the screen the display is on, in device pixels, where it
  // differs from screenSize (a page's viewport); null: screenSize.
  void (*realScreenSize)(int *cx, int *cy);

  // --- window (all null on a backend that composites a virtual screen)
  // A native window for a top-level window, hidden; null on failure.
  // Only a main window (unowned, captioned) goes in the taskbar; an owned
  // one is transient for its owner's native window.
  void *(*createWindow)(HWND hwnd, const char *title, int x, int y, int cx,
                        int cy, bool taskbar, void *ownerNative);
  void (*destroyWindow)(void *native);
  // Screen position and size.
  void (*setWindowRect)(void *native, int x, int y, int cx, int cy);
  void (*showWindow)(void *native, bool show);
  // Minimizes through the window manager; false where none can (the
  // caller then keeps the window hidden as an icon of its own).
  bool (*minimizeWindow)(void *native);
  // Raises the window and gives it the display's keyboard focus.
  void (*activateWindow)(void *native);
  void (*setTitle)(void *native, const char *utf8);
  void (*setIcon)(void *native, const IconObject *icon);

  // --- framebuffer
  // Shows the rectangle `dirty` (window pixels) of a window's surface.
  void (*present)(void *native, const Surface &surface, const IRect &dirty);

  // --- events
  // The next event, waiting at most timeoutMs (-1: until one comes) or
  // until wakeFd becomes readable; false when there is none.
  bool (*nextEvent)(Event *event, int timeoutMs, int wakeFd);

  // --- cursor
  // Shows the cursor at once (stock cursors by name, others by pixels).
  void (*setCursor)(const IconObject *cursor);

  // --- clipboard (null: the process keeps its own clipboard)
  void (*setClipboardText)(const char *utf8);
  bool (*getClipboardText)(char **utf8); // malloc'ed; the caller frees
};

// The whole-number scale of the display (1 to 4), chosen when it starts.
int Scale();
void SetScale(int n);
// The scale the environment asks for: WIN16_SCALE, and on a desktop also
// GDK_SCALE; 0 when neither holds a number from 1 to 4.
int ScaleFromEnvironment(bool desktop);

// The one line for a display that is not set or cannot be reached.
extern const char kNoDisplay[];

// Every backend, in one list; the last entry is null.
extern const Backend *const kBackends[];
const Backend *FindBackend(const std::string &name);

// The character a key gives (US layout), as Windows' TranslateMessage
// makes it: letters, digits, space, Enter, Esc, Backspace, Tab, control
// characters with Ctrl; 0 for none.
uint32_t CharForKey(int vk, bool shift, bool ctrl, bool alt);

extern const Backend kHeadlessBackend;
#ifdef __EMSCRIPTEN__
extern const Backend kCanvasBackend;
// The program's WinMain returned: the page shows what is left and says so.
void ProgramEnded(int exitCode);
#else
extern const Backend kSdlBackend;
#endif

// Provided by USER for a backend without native windows: the composed
// screen in logical pixels (valid until the next call into USER); true
// when it changed since the last call.
bool ComposedScreen(const uint32_t **pixels, int *cx, int *cy);

// Reads the UTF-8 character at *p (a NUL-terminated text) and moves *p
// past it. False for a byte that starts no character (*p moves one on)
// and for a sequence cut short (*p stops at the byte that ended it, which
// starts the next character): typed text skips both.
bool NextUtf8Char(const unsigned char **p, uint32_t *cp);

} // namespace win16::display
