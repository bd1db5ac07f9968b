// wnd.h - the window manager's own state, shared by the files of USER.
//
// Every window lives in one table behind its 16-bit handle. A child's
// rectangle is kept in its parent's client coordinates, a top-level
// window's on the screen. Each top-level window owns a surface (its
// backing store) on which it and all its children are drawn.
#pragma once

#include "display/display.h"
#include "gdiobj/gdiobj.h"
#include "gdi/region.h"
#include "gdi/surface.h"
#include "win16.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win16::user {

struct WndClass {
  std::string name;
  WNDCLASS wc{};
  std::string menuName;
  std::vector<uint8_t> classExtra;
  LPCSTR stockCursor = nullptr; // a system class's cursor, until made
};

// The class cursor, made from stockCursor on first use.
HCURSOR ClassCursor(WndClass *c);

struct ScrollBar {
  int min = 0, max = 100, pos = 0;
};

// What an icon of our own was last drawn with: drawn again when it changes.
struct IconLook {
  bool active = false;
  std::string title;
  HICON icon = 0;
  bool operator==(const IconLook &o) const {
    return active == o.active && title == o.title && icon == o.icon;
  }
};

struct Window {
  HWND hwnd       = 0;
  WndClass *cls   = nullptr;
  WNDPROCPTR proc = nullptr;
  DWORD style = 0, exStyle = 0;
  HINSTANCE hInstance = 0;
  WORD id             = 0;
  HWND parent         = 0;    // children
  HWND owner          = 0;    // top-level windows
  std::vector<HWND> children; // creation order: first is on top
  IRect rect;                 // parent client coordinates / screen
  IRect normalRect;           // the restored rectangle (top-level)
  bool iconic = false, zoomed = false;
  bool ncActive = false; // caption drawn as active
  std::string text;
  std::vector<uint8_t> extra;
  Region update; // client coordinates
  bool erase   = false;
  bool ncDirty = false;
  ScrollBar vscroll, hscroll;
  bool destroying = false;
  // top-level windows only
  std::vector<uint32_t> pixels;
  Surface surface;
  IRect dirty; // surface coordinates, to hand to the display
  void *native         = nullptr;
  int iconSlot         = -1;
  HWND focusBeforeIcon = 0; // the child that had the focus when minimized
  // Minimized where no window manager can: the native window shows the
  // icon and its title, drawn by USER into a surface of their own.
  bool ownIcon = false;
  std::vector<uint32_t> iconPixels;
  Surface iconSurface;
  IconLook iconDrawn;
  HDC ownDC = 0;
};

struct Timer {
  HWND hwnd;
  UINT id;
  UINT interval;
  TIMERPROC proc;
  DWORD due;
};

struct State {
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevels; // Z order, first is on top
  HWND nextHandle = 0x0100;
  HWND focus = 0, active = 0, capture = 0;
  std::deque<MSG> posted;
  std::deque<display::Event> input;
  std::vector<Timer> timers;
  bool quitPending = false;
  int quitCode     = 0;
  DWORD msgTime    = 0;
  POINT msgPos{0, 0};
  POINT cursorPos{0, 0};
  uint8_t keys[256] = {}; // bit 0x80 down, bit 0x01 toggled
  // double clicks
  DWORD lastDownTime = 0;
  int lastDownButton = -1;
  HWND lastDownHwnd  = 0;
  int lastDownX = 0, lastDownY = 0;
  // display
  const display::Backend *backend = nullptr;
  bool started                    = false;
  bool headlessChosen             = false; // by TestUseHeadlessScreen
  std::string displayFailure;              // DeferDisplayFailure's reason
  int chosenCx = 640, chosenCy = 480;
  bool palette256    = false;
  HCURSOR cursor     = 0;
  bool clickActivate = false;    // activation by a mouse click
  bool appInactive   = false;    // another program has the activation
  std::vector<void *> stacked;   // the order the display was last given
  std::vector<uint32_t> desktop; // what GetDC(NULL) draws on
  // DCs handed out by GetDC/BeginPaint: which window each draws on
  std::map<HDC, HWND> dcs;
};

State &S();
Window *W(HWND hwnd);

// --- class.cpp
WndClass *FindClass(LPCSTR name, HINSTANCE hInstance);

// --- screen.cpp
// A main window made while no other top-level window exists brings an
// automatic scale down to the largest at which its cx x cy fit the
// screen; one made beside others changes nothing.
void FitScaleToMainWindow(int cx, int cy);

// --- window.cpp
bool IsTop(const Window *w);
Window *TopOf(Window *w);
void EnsureSurface(Window *top);
void ActivateNextAfter(HWND hwnd);
// Moves and sizes a window; its new place is repainted unless told not to.
void SetRectInternal(Window *w, const IRect &r, bool redraw);
void RaiseTop(Window *w);

// --- geometry.cpp
// Non-client insets of a window (frame, caption, scroll bars).
struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Insets NcInsets(const Window *w);
bool HasCaption(const Window *w);
bool HasDlgFrame(const Window *w);
int FrameWidth(const Window *w); // outline and frame, per side
// The window's position in its top-level window's surface.
void OriginInSurface(const Window *w, int *x, int *y);
IRect ClientInWindow(const Window *w); // window coordinates
IRect ClientInSurface(const Window *w);
IRect WindowInSurface(const Window *w);
IRect WindowOnScreen(const Window *w);
IRect ClientOnScreen(const Window *w);
bool ReallyVisible(const Window *w); // it and its ancestors, not iconic
// The deepest enabled, visible window under a screen point (honouring
// HTTRANSPARENT) and its hit-test code.
HWND WindowAt(int sx, int sy, int *hit);

// --- iconic.cpp
IRect IconRect(const Window *top); // our icon of a minimized window
// A minimized window standing as an icon we draw (on a display without a
// window manager) rather than one the window manager keeps.
bool DrawsOwnIcon(const Window *top);
IRect IconArea(const Window *top); // the icon and its title below
void ShowOwnIcon(Window *top);     // the native window becomes the icon
void RefreshOwnIcons();            // draws again those whose look changed
void Minimize(Window *w, bool activateNext);
void Restore(Window *w);
void Maximize(Window *w);

// --- message.cpp
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PushInput(const display::Event &ev);
// Waits for something to do: presents, calls the idle hook or blocks.
void WaitForWork();
void RemoveWindowMessages(HWND hwnd);
bool PeekInputDown(int button, int x, int y); // a pending second click
// Whether the release of the menu key vk (Alt or F10) just handed out came
// with no other key or button since its press; asked once per release.
bool TakeMenuKeyUp(int vk);
// Two presses this close in time (and 2 pixels in place) are a double click.
constexpr int kDoubleClickMs = 500;
// Waits up to ms for the user's next press (other input ends the wait
// at once), then answers PeekInputDown: a second click coming in time.
bool AwaitInputDown(int button, int x, int y, int ms);
bool ProcessOneInput(); // turns one input event into messages
void WaitButtonUp(HWND hwnd);
void InstallSignalHandlers();

// --- caret.cpp
// Tells the display, when it changed since it was last told, whether a
// visible, enabled, writable edit control has the focus, and where its
// caret is on the screen.
void TellTextInput();

// --- paint.cpp
void Invalidate(Window *w, const IRect *clientRect, bool erase, bool children);
void InvalidateWhole(Window *w, bool erase); // frame and client, children
HDC MakeDC(Window *w, bool client, const Region *limit);
void ReleaseWindowDC(HDC hdc);
void MarkDirty(Window *top, const IRect &surfaceRect);
void PresentAll();
void DrawNonClient(HWND hwnd);
void ParentAreaChanged(Window *w, const IRect &oldRectInParent);

// --- nonclient.cpp
int HitTest(Window *w, int sx, int sy);
HFONT CaptionFont();
// Painting helpers of the frame, shared with the scroll bars.
void Fill(HDC hdc, const IRect &r, COLORREF c);
void Frame(HDC hdc, const IRect &r, COLORREF c);
void RaisedFace(HDC hdc, const IRect &r, bool pressed); // light-grey button
// A black (or grey) triangle of `rows` rows centred in r: 0 up, 1 down,
// 2 left, 3 right.
void Arrow(HDC hdc, const IRect &r, int dir, int rows, bool gray);

// The frame's one modal capture loop, for a press on the frame held
// down: the window has the capture, mouse messages go to `mouse` (true
// ends the loop) instead of to windows, and the rest is dispatched unless
// `other` takes it. It ends when a handler says so, when the button is up
// and no input waits (unless !untilButtonUp: a move by the keyboard), at
// WM_QUIT (posted again) or when the window is destroyed.
enum class CaptureEnd { Ended, WindowGone };
enum class CaptureNext { Dispatch, Taken, End };
struct CaptureHandlers {
  bool untilButtonUp = true;
  std::function<bool(const MSG &)> mouse;
  std::function<CaptureNext(const MSG &)> other; // null: dispatch all
};
CaptureEnd RunCaptureLoop(HWND hwnd, const CaptureHandlers &on);
// The part of a frame that a held press shows pressed: only one at a
// time, and only while the pointer is over it.
enum class FramePart {
  None,
  SysBox,
  MinBox,
  MaxBox,
  VLineUp,
  VLineDown,
  HLineUp,
  HLineDown
};
void SetPressedPart(HWND hwnd, FramePart part); // draws the frame again
FramePart PressedPart(const Window *w);
// A press on r (window pixels): true when the button comes up over r. The
// part shows pressed while the pointer is over r.
bool TrackPress(HWND hwnd, const IRect &r, FramePart part);
// A press on the system-menu box or a caption button (a hit code): true
// when it comes up over it.
bool TrackCaptionPart(HWND hwnd, int hit);
void TrackCaptionButton(HWND hwnd, int hit);
void MoveLoop(HWND hwnd, int sx, int sy, bool keyboard);

// --- scrollbar.cpp
constexpr int kScrollBarWidth = 17;
IRect ScrollBarRect(const Window *w, int bar); // window pixels
void DrawScrollBar(HDC hdc, Window *w, int bar);
void TrackScrollBar(HWND hwnd, int bar, int sx, int sy);

// --- focus.cpp
void UpdateKeyState(int vk, bool down);
void ForgetWindow(HWND hwnd); // focus, capture, activation of a dying window

// --- sysparams.cpp
COLORREF SysColor(int index);
uint32_t SysPixel(int index); // 0x00RRGGBB

// --- display glue (screen.cpp)
void EnsureStarted();
void ScreenSize(int *cx, int *cy);         // logical
void PhysicalScreenSize(int *cx, int *cy); // device pixels

} // namespace win16::user
