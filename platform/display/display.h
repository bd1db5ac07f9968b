// display.h - the display backends behind the window system.
//
// A backend is one struct of function pointers. USER keeps every window,
// the pixels of each top-level window (its backing store) and the input
// queue; a backend only shows those pixels and reports what the user
// does. It knows USER's windows only as ids and pixel surfaces. Two
// backends are registered in each build: "sdl" (a real SDL window for
// every top-level window) on the desktop, "canvas" (the screen composed
// in memory, put on a web page's canvas) in a page, and "headless" (a
// screen in memory, for tests) in both.
#pragma once

#include "gdiobj/gdiobj.h"
#include "gdi/region.h"
#include "gdi/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win16::display {

enum class EventType {
  MouseMove,
  MouseDown,
  MouseUp,
  Wheel,
  KeyDown,
  KeyUp,
  Char,       // one character, a Unicode code point below 0x10000
  Close,      // the window manager's close button
  Activate,   // the window manager gave the window the keyboard focus
  Deactivate, // another program's window took the keyboard focus
  Minimized,  // the window manager minimized the window
  Restored,   // ... and restored it
  Expose,     // the window's pixels must be shown again
  DropFiles,  // files were dropped at x, y
  // The display's session may end at any moment now (a page hidden or
  // left, or idle after the user's input): the program saves what it
  // keeps, as at the end of a session, and goes on while it is shown.
  EndSession,
};

// USER's name for one of its top-level windows, given to createWindow and
// reported back in that window's events; a backend never looks inside.
using WindowId = uintptr_t;

// Positions and sizes between USER and a backend are logical Win16
// pixels; a backend shows each of them as Scale() x Scale() device pixels.
// Event mouse positions are logical too.
struct Event {
  EventType type  = EventType::MouseMove;
  WindowId window = 0; // window events and drops: the window it came to
  int x = 0, y = 0;    // mouse: logical screen pixels
  int button  = 0;     // 0 left, 1 right, 2 middle
  int vk      = 0;     // keys: the VK_ code
  uint32_t ch = 0;     // Char
  int delta   = 0;     // Wheel: 120 per notch, positive away from the user
  DWORD time  = 0;     // GetTickCount when it happened
  std::vector<std::string> files; // DropFiles: the names, in their order
  uint32_t drop = 0; // DropFiles: the display's name for it (finishDrop)
};

// An icon's pixels for the window manager: 0x00RRGGBB, and a mask that is
// nonzero where the desktop shows through (width * height of each).
struct IconImage {
  const uint32_t *pixels     = nullptr;
  const uint8_t *transparent = nullptr;
  int width = 0, height = 0;
};

// One slot per thing a backend does; a null slot is a thing it lacks.
// Each backend fills its slots by name where it is defined.
struct Backend {
  const char *name = nullptr;

  // --- capabilities
  // No window manager ever runs here: a minimized window is always an
  // icon USER draws itself, also while it is hidden.
  bool noWindowManager = false;
  // All input is queued before the program reads it (tests inject it):
  // waiting for the user's next press finds nothing new.
  bool queuedInput = false;

  // --- choice
  // Whether this display can run here unasked (its server is set); the
  // first available one of the list starts when WIN16_DISPLAY is not set.
  // Null: only when WIN16_DISPLAY names it.
  bool (*available)() = nullptr;
  // Reads the options of WIN16_DISPLAY=name:options (never empty) into
  // *cx, *cy (screen size) and *palette256; false for options it does not
  // take. Null: the name alone.
  bool (*parseOptions)(const char *options, int *cx, int *cy,
                       bool *palette256) = nullptr;
  // A start error that begins with this is a whole line of its own (the
  // server's own words), not put after the display's name. Null: none.
  const char *wholeError = nullptr;

  // --- start
  // Opens the display (the create step: the backend is chosen); false
  // with a one-line reason when it cannot.
  bool (*start)(int cx, int cy, std::string *error) = nullptr;
  // Closes it (windows are gone by then).
  void (*stop)() = nullptr;

  // --- screen
  // The screen's size now, in device pixels.
  void (*screenSize)(int *cx, int *cy) = nullptr;
  // Changes the size of a screen in memory; null where the screen is real.
  void (*setScreenSize)(int cx, int cy) = nullptr;
  // The size of the screen the display is on, in device pixels, where it
  // differs from screenSize (a page's viewport); null: screenSize.
  void (*realScreenSize)(int *cx, int *cy) = nullptr;
  // The screen in memory, composed now (logical pixels, the desktop in
  // `desktop`); null where the screen is real and cannot be read.
  const Surface *(*composedScreen)(uint32_t desktop) = nullptr;
  // The desktop's colour (0x00RRGGBB) for a display that shows a screen
  // it composes itself; USER tells it once the display has started. Null:
  // the display has no desktop of its own to draw.
  void (*setDesktopColor)(uint32_t rgb) = nullptr;
  // Whether a writable edit control has the focus and its caret, and
  // where: the caret's top left on the screen and the control's client
  // height (logical pixels), for a display whose own text input follows
  // it (a phone's keyboard). USER tells each change before it waits.
  // Null: the display takes typing without it.
  void (*textInput)(bool on, int x, int y, int height) = nullptr;

  // --- windows
  // A native window for a top-level window, hidden; null on failure. Only
  // a main window (unowned, captioned) goes in the taskbar; an owned one
  // is transient for its owner's native window.
  void *(*createWindow)(WindowId id, const char *title, int x, int y, int cx,
                        int cy, bool taskbar, void *ownerNative) = nullptr;
  // Destroys a native window; its surface is not read again.
  void (*destroyWindow)(void *native) = nullptr;
  // Moves and sizes a native window (screen position and size).
  void (*setWindowRect)(void *native, int x, int y, int cx, int cy) = nullptr;
  // Shows or hides a native window.
  void (*showWindow)(void *native, bool show) = nullptr;
  // Minimizes through the window manager; false where none can (the
  // caller then keeps the window as an icon of its own).
  bool (*minimizeWindow)(void *native) = nullptr;
  // Raises the window and gives it the display's keyboard focus.
  void (*activateWindow)(void *native) = nullptr;
  // Sets the title the window manager shows.
  void (*setTitle)(void *native, const char *utf8) = nullptr;
  // Sets the icon the window manager shows (the pixels are copied).
  void (*setIcon)(void *native, const IconImage &icon) = nullptr;
  // The native windows from top to bottom, after any change of their
  // order; null where a window manager stacks them.
  void (*setStacking)(void *const *topFirst, int count) = nullptr;

  // Shows where a window that is being moved would go: a grey outline
  // inverted over the screen (null: none again). False where the display
  // cannot draw one, or a window manager moves the windows: the window
  // then moves live.
  bool (*showMoveOutline)(const IRect *frame) = nullptr;

  // --- framebuffer
  // Shows the rectangle `dirty` of a window's pixels. The surface stays
  // the window's until it is presented with another one or destroyed, and
  // may be read again at any time until then.
  void (*present)(void *native, const Surface &surface,
                  const IRect &dirty) = nullptr;

  // While a popup of ours (a menu, a list dropped down) holds USER's
  // capture, the pointer is grabbed for its native window, so that a
  // press outside all our windows comes to it rather than to another
  // program; null: let go. Null slot where presses outside never come.
  void (*grabPointer)(void *native) = nullptr;

  // --- events
  // The next event, waiting at most timeoutMs (-1: until one comes) or
  // until wakeFd becomes readable; false when there is none.
  bool (*nextEvent)(Event *event, int timeoutMs, int wakeFd) = nullptr;
  // Tells the drop's source whether the drop was taken (USER calls it for
  // each DropFiles event with a `drop`); null where no source listens.
  void (*finishDrop)(uint32_t drop, bool taken) = nullptr;

  // --- cursor
  // Shows the cursor at once (stock cursors by name, others by pixels).
  void (*setCursor)(const IconObject *cursor) = nullptr;

  // --- clipboard (null: the process keeps its own clipboard)
  // Puts UTF-8 text on the display's clipboard.
  void (*setClipboardText)(const char *utf8) = nullptr;
  // The clipboard's text, malloc'ed (the caller frees); false for none.
  bool (*getClipboardText)(char **utf8) = nullptr;
};

// The answer to a drop's source before the drop: whether files dropped
// now at logical screen point x, y on `window` (0: the window there)
// would be taken. SHELL tells, through hooks::wouldTakeDrop.
bool DropWouldBeTaken(WindowId window, int x, int y);

// The whole-number scale of the display (1 to 4), chosen when it starts.
// An automatic one (the desktop's, not WIN16_SCALE) is brought down to
// the largest at which the first main window fits the screen.
int Scale();
void SetScale(int n, bool automatic = false);
bool ScaleIsAutomatic();
// The scale the environment asks for: WIN16_SCALE, and on a desktop also
// GDK_SCALE; 0 when neither holds a number from 1 to 4.
int ScaleFromEnvironment(bool desktop);

// The one line for a display that is not set.
extern const char kNoDisplay[];

// Every backend, in one list, the one to start unasked first; the last
// entry is null.
extern const Backend *const kBackends[];
const Backend *FindBackend(const std::string &name);

// Parses a WIN16_DISPLAY value by the list: a backend's name, or its name,
// a colon and options it takes ("sdl:x8", "headless:WxH", "headless:WxHx8",
// "headless:WxHx24"); false for anything else. *cx, *cy and *palette256
// get what the options say (unchanged sizes without them).
bool ParseDisplay(const std::string &value, std::string *name, int *cx, int *cy,
                  bool *palette256);

// The display to start: the one WIN16_DISPLAY names, else the first of
// the list that is available here; false with the line to show when
// WIN16_DISPLAY names none or none is available.
bool ChooseDisplay(std::string *name, int *cx, int *cy, bool *palette256,
                   std::string *error);

// Starts backend b; false with the line to show: its own reason, after
// the display's name unless the reason is a whole line already.
bool StartBackend(const Backend *b, int cx, int cy, std::string *error);

// The character a key gives (US layout), as Windows' TranslateMessage
// makes it: letters, digits, space, Enter, Esc, Backspace, Tab, control
// characters with Ctrl; 0 for none.
uint32_t CharForKey(int vk, bool shift, bool ctrl, bool alt);
// The character a key press brings beside the display's text input: the
// ones text input does not bring (Enter, Esc, Backspace, Tab, Ctrl and
// Alt combinations); 0 for a printable key, which text input brings.
uint32_t CharForKeyPress(int vk, bool shift, bool ctrl, bool alt);

extern const Backend kHeadlessBackend;
#ifdef __EMSCRIPTEN__
extern const Backend kCanvasBackend;
// The program's WinMain returned: the page shows what is left and says so.
void ProgramEnded(int exitCode);
#else
extern const Backend kSdlBackend;
#endif

// Reads the UTF-8 character at *p (a NUL-terminated text) and moves *p
// past it. False for a byte that starts no character (*p moves one on)
// and for a sequence cut short (*p stops at the byte that ended it, which
// starts the next character): typed text skips both.
bool NextUtf8Char(const unsigned char **p, uint32_t *cp);

} // namespace win16::display
