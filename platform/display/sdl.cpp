// sdl.cpp - the SDL2 display: a real, borderless SDL window for every
// top-level window, whose frame and caption USER draws itself.
//
// All SDL calls stay on the one thread. Mouse positions are taken from
// the global mouse state, so that dragging a window by its caption sees
// screen coordinates that do not move with the window.
//
// On X, a connection of our own (Xlib) finds out whether the server can be
// reached at all, whether a window manager runs, the desktop's scale, and
// sets what SDL does not: WM_CLASS and WM_TRANSIENT_FOR; and it is the
// target of files dropped on our windows (xdnd.cpp), SDL's own drop
// handling left off.
//
// On Windows there is no X: the system manages every window, Explorer's
// drops come through SDL, and the system's own messages (activation, end
// of session) through SDL's message hook.
#include "display/display.h"
#ifdef _WIN32
#include "winsys.h"
#else
#include "display/xconnect.h"
#include "display/xdnd.h"
#endif

#include <SDL.h>
#ifndef _WIN32 // on Windows, SDL_syswm.h brings the system's <windows.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#ifndef _WIN32
#include <poll.h>
#endif
#include <set>
#include <thread>
#include <vector>

#undef Expose // Xlib's event number, not our EventType::Expose
#ifdef _WIN32
#undef main // SDL's, for programs that let it start them
#endif

namespace win16::display {
namespace {

bool g_started = false;
#ifdef _WIN32
// Set from the system's message hook; turned into events by NextEvent.
bool g_appDeactivated = false;
#endif
// Where USER wants each window: re-applied whenever the native window may
// have forgotten (it is shown, or SDL re-created it behind our back).
std::map<SDL_Window *, SDL_Rect> g_places;
// Windows shown without being activated (a menu popup): without a window
// manager SDL gives a newly shown window the X focus anyway, so the focus
// goes back and the focus this window gets is not reported as activation.
std::set<SDL_Window *> g_unasked;
// The window we last gave the X focus, and when: focus reports about other
// windows that come soon after are answers to older requests, and acting
// on them would bounce the focus between windows.
SDL_Window *g_asked = nullptr;
Uint32 g_askedAt    = 0;

void AskFocus(SDL_Window *w) {
  g_asked   = w;
  g_askedAt = SDL_GetTicks();
  SDL_SetWindowInputFocus(w);
}

bool StaleFocus(SDL_Window *w) {
  if (!w || g_unasked.count(w) || SDL_GetKeyboardFocus() != w)
    return true;
  return w != g_asked && SDL_GetTicks() - g_askedAt < 500;
}
// Set by a window's gaining the X focus: SDL then reports, in the same
// moment, the modifier keys the server holds as pressed. Those presses are
// older than the focus (an Alt+Space that opened a menu, while the focus
// bounced through the menu's new window) and would end the menu as a fresh Alt
// would; a window that gains the focus gets no key-down for keys already held.
bool g_focusJustGained = false;
Uint32 g_focusGainedAt = 0;
bool g_noWM            = true; // minimizing does nothing without a WM
int g_buttonsDown      = 0;

#ifndef _WIN32
Display *g_x   = nullptr; // our own X connection; null off X
bool g_wayland = false;   // SDL runs on Wayland

// Opens the X display, giving up after `ms`: a server that accepts the
// connection and never answers would otherwise hold XOpenDisplay (and
// SDL_Init after it) forever. A connection that comes too late is left
// to the thread that waits for it; the process is ending by then. A
// server that is missing or refuses fails XOpenDisplay at once; *late
// tells the wait that ran out from that.
Display *OpenXDisplay(int ms, bool *late) {
  *late = false;
  struct Probe {
    std::mutex m;
    std::condition_variable cv;
    bool done   = false;
    bool wanted = true;
    Display *d  = nullptr;
  };
  auto p = std::make_shared<Probe>();
  try {
    std::thread([p] {
      Display *d = XOpenDisplay(nullptr);
      std::lock_guard<std::mutex> lock(p->m);
      if (!p->wanted && d) {
        XCloseDisplay(d);
        d = nullptr;
      }
      p->d    = d;
      p->done = true;
      p->cv.notify_all();
    }).detach();
  } catch (const std::system_error &) {
    return XOpenDisplay(nullptr);
  }
  std::unique_lock<std::mutex> lock(p->m);
  if (!p->cv.wait_for(lock, std::chrono::milliseconds(ms),
                      [&] { return p->done; })) {
    p->wanted = false;
    *late     = true;
    return nullptr;
  }
  return p->d;
}

// How the line for an X display that cannot be reached begins.
constexpr char kXFailure[] = "cannot connect to X display";

// The line for an X display that cannot be reached, with its reason.
std::string XFailure(const char *dpy, bool late) {
  std::string why;
  if (late)
    why = "the server did not answer within " +
          std::to_string(kXAnswerMs / 1000) + " seconds";
  else if ((why = XSocketProblem(dpy)).empty())
    why = "the server refused the connection";
  return std::string(kXFailure) + " " + dpy + ": " + why;
}

int IgnoreXError(Display *, XErrorEvent *) {
  return 0;
}

// The one window property `prop` of type WINDOW on `w`; 0 for none.
::Window WindowProperty(::Window w, const char *prop) {
  Atom a          = XInternAtom(g_x, prop, False);
  Atom type       = 0;
  int format      = 0;
  unsigned long n = 0, left = 0;
  unsigned char *data = nullptr;
  ::Window v          = 0;
  if (XGetWindowProperty(g_x, w, a, 0, 1, False, XA_WINDOW, &type, &format, &n,
                         &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && n == 1)
    v = ::Window(reinterpret_cast<unsigned long *>(data)[0]);
  if (data)
    XFree(data);
  return v;
}

// A window manager that follows the desktop conventions (EWMH) announces
// itself: the root window's _NET_SUPPORTING_WM_CHECK names a window of
// its own whose same property names that window again. A bare X server
// has no such window, and then minimizing stays ours (the icon at the
// bottom of the screen). Checked at start and again at each minimize, so
// that a window manager started later is found too. A Wayland compositor
// always manages the windows.
bool WindowManagerRuns() {
  if (!g_x)
    return g_wayland;
  XSync(g_x, False);
  auto old = XSetErrorHandler(IgnoreXError);
  ::Window c =
      WindowProperty(DefaultRootWindow(g_x), "_NET_SUPPORTING_WM_CHECK");
  bool runs = c && WindowProperty(c, "_NET_SUPPORTING_WM_CHECK") == c;
  XSync(g_x, False); // a stale check window's error comes in here
  XSetErrorHandler(old);
  return runs;
}

// The desktop's own scale where the environment names none: Xft.dpi from
// the server's resources, else the screen's size in pixels and in
// millimetres; 96 dpi a step, rounded.
int DesktopScale() {
  double dpi = 0;
  if (g_x) {
    if (const char *res = XResourceManagerString(g_x)) {
      const char *k = strstr(res, "Xft.dpi:");
      if (k && (k == res || k[-1] == '\n'))
        dpi = atof(k + strlen("Xft.dpi:"));
    }
    int sc = DefaultScreen(g_x);
    int mm = DisplayWidthMM(g_x, sc);
    if (dpi <= 0 && mm > 0)
      dpi = DisplayWidth(g_x, sc) * 25.4 / mm;
  }
  if (!(dpi > 0))
    return 1;
  return int(std::lround(dpi / 96));
}

::Window XidOf(SDL_Window *w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

// Whether the X keyboard focus is on one of our windows (or inside one).
bool FocusIsOurs() {
  ::Window focus = 0;
  int revert     = 0;
  XGetInputFocus(g_x, &focus, &revert);
  if (focus == None || focus == PointerRoot)
    return false;
  std::set<::Window> ours;
  for (const auto &place : g_places)
    if (::Window x = XidOf(place.first))
      ours.insert(x);
  // A window manager may give the focus to a frame around ours or to a
  // child of it: walk up to the root.
  for (::Window w = focus; w;) {
    if (ours.count(w))
      return true;
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(g_x, w, &root, &parent, &kids, &n))
      break;
    if (kids)
      XFree(kids);
    if (parent == root)
      break;
    w = parent;
  }
  return false;
}

// The move outline on a bare X server: a grey frame inverted over the
// root and everything on it, drawn again to take it away (XOR), at the
// display's scale.
GC g_outlineGC      = nullptr;
bool g_outlineShown = false;
IRect g_outline;

void InvertOutline(const IRect &r) {
  ::Window root = DefaultRootWindow(g_x);
  if (!g_outlineGC) {
    static const char kHalftone[] = {0x01, 0x02};
    XGCValues v{};
    v.function       = GXinvert;
    v.subwindow_mode = IncludeInferiors;
    v.fill_style     = FillStippled;
    v.stipple        = XCreateBitmapFromData(g_x, root, kHalftone, 2, 2);
    v.plane_mask     = AllPlanes;
    g_outlineGC      = XCreateGC(g_x, root,
                                 GCFunction | GCSubwindowMode | GCFillStyle |
                                     GCStipple | GCPlaneMask,
                                 &v);
  }
  int n = Scale(), w = 4 * n;
  int x = r.left * n, y = r.top * n;
  int cx = (r.right - r.left) * n, cy = (r.bottom - r.top) * n;
  XRectangle sides[4] = {
      {short(x), short(y), (unsigned short)cx, (unsigned short)w},
      {short(x), short(y + cy - w), (unsigned short)cx, (unsigned short)w},
      {short(x), short(y + w), (unsigned short)w,
       (unsigned short)std::max(0, cy - 2 * w)},
      {short(x + cx - w), short(y + w), (unsigned short)w,
       (unsigned short)std::max(0, cy - 2 * w)}};
  XFillRectangles(g_x, root, g_outlineGC, sides, 4);
  XFlush(g_x);
}

bool ShowMoveOutline(const IRect *frame) {
  // Under a window manager the manager has the say over where windows
  // go: they move live.
  if (!g_x || !g_noWM)
    return false;
  if (g_outlineShown)
    InvertOutline(g_outline);
  g_outlineShown = frame != nullptr;
  if (frame) {
    g_outline = *frame;
    InvertOutline(g_outline);
  }
  return true;
}

// The name and class X groups the program's windows by: the program's
// file name, and the same capitalised, as X programs make their class.
void ProgramXNames(std::string *name, std::string *cls) {
  char path[WIN16_MAX_PATH];
  int n = GetModuleFileName(0, path, sizeof path);
  std::string p(path, n > 0 ? size_t(n) : 0);
  *name = p.substr(p.rfind('/') + 1);
  if (name->empty())
    *name = "win16";
  *cls      = *name;
  (*cls)[0] = char(toupper((unsigned char)(*cls)[0]));
}

// What the window manager reads before a window is mapped: the name and
// class the desktop entry matches (StartupWMClass), and the owner an owned
// window stays above and is minimized with.
void SetXIdentity(SDL_Window *w) {
  ::Window xid = g_x ? XidOf(w) : 0;
  if (!xid)
    return;
  XClassHint hint;
  std::string name, cls;
  ProgramXNames(&name, &cls);
  hint.res_name  = &name[0];
  hint.res_class = &cls[0];
  XSetClassHint(g_x, xid, &hint);
  xdnd::MakeAware(xid);
  SDL_Window *owner = static_cast<SDL_Window *>(SDL_GetWindowData(w, "owner"));
  if (::Window o = owner ? XidOf(owner) : 0)
    XSetTransientForHint(g_x, xid, o);
  else // SDL may make it transient for the root: a group's dialog
    XDeleteProperty(g_x, xid, XA_WM_TRANSIENT_FOR);
  XFlush(g_x);
}
#else
bool g_wayland = false;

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

bool ShowMoveOutline(const IRect *) {
  return false;
}

void SetXIdentity(SDL_Window *) {}
#endif

// Logical pixels to device pixels and back (rounding down, also left of
// and above the screen's origin).
int Dev(int v) {
  return v * Scale();
}

int Logical(int v) {
  int n = Scale();
  return v >= 0 ? v / n : -((-v + n - 1) / n);
}

WindowId IdOf(Uint32 windowID) {
  SDL_Window *w = SDL_GetWindowFromID(windowID);
  if (!w)
    return 0;
  return WindowId(SDL_GetWindowData(w, "id"));
}

#ifdef _WIN32
// Losing the activation to another program, and the end of the session,
// seen in the system's messages before SDL handles them.
void SDLCALL SystemMessage(void *, void *, unsigned int message, Uint64 wParam,
                           Sint64) {
  const unsigned kActivateApp = 0x001C, kQueryEndSession = 0x0011,
                 kEndSession = 0x0016;
  if (message == kActivateApp && !wParam)
    g_appDeactivated = true;
  else if (message == kQueryEndSession || (message == kEndSession && wParam))
    winsys::RaiseEndRequest();
}
#endif

bool Start(int, int, std::string *error) {
#ifdef _WIN32
  (void)error;
  SDL_SetMainReady();
  SDL_SetWindowsMessageHook(SystemMessage, nullptr);
  bool asked = ScaleFromEnvironment(false) != 0; // WIN16_SCALE
  int n      = ScaleFromEnvironment(true);
  SetScale(n ? n : DesktopScale(), !asked);
#else
  const char *dpy = getenv("DISPLAY");
  const char *wl  = getenv("WAYLAND_DISPLAY");
  if (dpy && *dpy) {
    bool late = false;
    g_x       = OpenXDisplay(kXAnswerMs, &late);
    if (!g_x && !(wl && *wl)) {
      if (error)
        *error = XFailure(dpy, late);
      return false;
    }
  }
  // On X, SDL goes to the server we reached: not on to Wayland, whose
  // complaint about a missing runtime folder would only confuse.
  if (g_x)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // On a 256-colour server SDL would pick another visual than the
  // screen's, whose colormap nobody installs; on the screen's own, the
  // default colormap holds our colours (PresentThroughColormap).
  static char visual[32];
  if (g_x && DefaultDepth(g_x, DefaultScreen(g_x)) < 8) {
    if (error)
      *error = "the X display " + std::string(dpy) + " has " +
               std::to_string(DefaultDepth(g_x, DefaultScreen(g_x))) +
               "-bit colour; at least 8 bits (256 colours) are needed";
    XCloseDisplay(g_x);
    g_x = nullptr;
    return false;
  }
  if (g_x && DefaultDepth(g_x, DefaultScreen(g_x)) == 8) {
    snprintf(visual, sizeof visual, "0x%lx",
             XVisualIDFromVisual(DefaultVisual(g_x, DefaultScreen(g_x))));
    SDL_SetHint("SDL_VIDEO_X11_WINDOW_VISUALID", visual);
  }
  bool asked = ScaleFromEnvironment(false) != 0; // WIN16_SCALE
  int n      = ScaleFromEnvironment(true);
  SetScale(n ? n : DesktopScale(), !asked);
#endif
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A window surface drawn through a renderer makes SDL re-create the
  // native window on first use, at a stale place; blit to it directly.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error)
      *error = SDL_GetError();
#ifndef _WIN32
    if (g_x)
      XCloseDisplay(g_x);
    g_x = nullptr;
#endif
    return false;
  }
  SDL_StartTextInput();
  // Files are dropped through our own XDND target; without X the windows
  // take none.
#ifdef _WIN32
  // Explorer's drops come through SDL: the files of one drop, whole.
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
#else
  for (Uint32 t : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
    SDL_EventState(t, SDL_DISABLE);
#endif
  const char *driver = SDL_GetCurrentVideoDriver();
  g_wayland          = driver && strcmp(driver, "wayland") == 0;
  g_noWM             = !WindowManagerRuns();
  g_started          = true;
  return true;
}

void Stop() {
#ifdef _WIN32
  if (g_started)
    SDL_Quit();
  g_started = false;
#else
  xdnd::Stop();
  if (g_started)
    SDL_Quit();
  g_started = false;
  if (g_x)
    XCloseDisplay(g_x); // the outline's GC goes with it
  g_x            = nullptr;
  g_outlineGC    = nullptr;
  g_outlineShown = false;
#endif
}

void ScreenSize(int *cx, int *cy) {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
    *cx = m.w;
    *cy = m.h;
  } else {
    *cx = 640;
    *cy = 480;
  }
}

std::deque<Event> g_pending; // one SDL event can make two of ours

void Queue(Event e) {
  e.time = SDL_GetTicks();
  g_pending.push_back(std::move(e));
}

#ifndef _WIN32
WindowId IdOfX(::Window xid) {
  for (const auto &p : g_places)
    if (XidOf(p.first) == xid)
      return WindowId(SDL_GetWindowData(p.first, "id"));
  return 0;
}
#endif

bool WouldTake(WindowId id, int x, int y) {
  return DropWouldBeTaken(id, Logical(x), Logical(y));
}

void Dropped(WindowId id, int x, int y, std::vector<std::string> &&names,
             uint32_t drop) {
  Event ev;
  ev.type   = EventType::DropFiles;
  ev.window = id;
  ev.x      = Logical(x);
  ev.y      = Logical(y);
  ev.files  = std::move(names);
  ev.drop   = drop;
  Queue(std::move(ev));
}

#ifdef _WIN32
// The files of the drop under way (SDL_DROPBEGIN to SDL_DROPCOMPLETE).
std::vector<std::string> g_dropping;
Uint32 g_dropWindow = 0;
uint32_t g_drops    = 0;

void StartDropTarget(SDL_Window *) {}

// SDL has taken the files already: nothing is told back.
void FinishDrop(uint32_t, bool) {}
#else
// The drop target needs SDL's connection, known once it has a window.
void StartDropTarget(SDL_Window *w) {
  if (!g_x || xdnd::Started())
    return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  xdnd::Hooks hooks;
  hooks.idOf      = IdOfX;
  hooks.wouldTake = WouldTake;
  hooks.dropped   = Dropped;
  xdnd::Start(g_x, info.info.x11.display, hooks);
}
#endif

void *CreateWin(WindowId id, const char *title, int x, int y, int cx, int cy,
                bool taskbar, void *ownerNative) {
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (!taskbar)
    flags |= SDL_WINDOW_SKIP_TASKBAR;
  SDL_Rect r{Dev(x), Dev(y), Dev(std::max(cx, 1)), Dev(std::max(cy, 1))};
  SDL_Window *w = SDL_CreateWindow(title, r.x, r.y, r.w, r.h, flags);
  if (!w)
    return nullptr;
  SDL_SetWindowData(w, "id", reinterpret_cast<void *>(id));
  SDL_SetWindowData(w, "owner", ownerNative);
  g_places[w] = r;
  StartDropTarget(w);
  SetXIdentity(w);
  return w;
}

#ifndef _WIN32 // X only: Windows gives popups the mouse by its capture
// The pointer grab that USER asks for while a popup of its holds the
// capture, made on our own X connection for the popup's window: while it
// is held every press, release, motion and wheel turn comes to us, read
// here (SDL sees none of them) and given to USER at its place on the
// screen, outside our windows too. A grab asked for while SDL holds its
// own (a button is down) or before the window is mapped is taken as soon
// as it can be.
SDL_Window *g_grabFor = nullptr;
::Window g_grabXid    = 0;
bool g_grabbed        = false;

void TakeGrab() {
  if (!g_grabXid || g_grabbed || !g_x)
    return;
  g_grabbed =
      XGrabPointer(g_x, g_grabXid, False,
                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None,
                   CurrentTime) == GrabSuccess;
  XFlush(g_x);
}

void LetGrabGo() {
  if (g_grabbed && g_x) {
    XUngrabPointer(g_x, CurrentTime);
    XFlush(g_x);
  }
  g_grabbed = false;
  g_grabFor = nullptr;
  g_grabXid = 0;
}

void GrabPointer(void *native) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (w == g_grabFor)
    return;
  LetGrabGo();
  if (!g_x || !w)
    return;
  g_grabFor = w;
  g_grabXid = XidOf(w);
  TakeGrab();
}

// The pointer's events that the grab brought to our own connection, in
// their order, taken before the drop target reads the rest.
void ReadGrabbedPointer() {
  XEvent x;
  while (g_x && XCheckMaskEvent(g_x,
                                ButtonPressMask | ButtonReleaseMask |
                                    PointerMotionMask,
                                &x)) {
    // Those that came before the grab was let go count too: the release
    // of the press that ended the popup, say.
    Event ev;
    if (x.type == MotionNotify) {
      ev.type = EventType::MouseMove;
      ev.x    = Logical(x.xmotion.x_root);
      ev.y    = Logical(x.xmotion.y_root);
      Queue(ev);
      continue;
    }
    if (x.type != ButtonPress && x.type != ButtonRelease)
      continue;
    bool down = x.type == ButtonPress;
    ev.x      = Logical(x.xbutton.x_root);
    ev.y      = Logical(x.xbutton.y_root);
    if (x.xbutton.button == Button4 || x.xbutton.button == Button5) {
      if (!down)
        continue;
      ev.type  = EventType::Wheel;
      ev.delta = x.xbutton.button == Button4 ? 120 : -120;
      Queue(ev);
      continue;
    }
    int b = x.xbutton.button == Button1   ? 0
            : x.xbutton.button == Button3 ? 1
            : x.xbutton.button == Button2 ? 2
                                          : -1;
    if (b < 0)
      continue;
    ev.type   = down ? EventType::MouseDown : EventType::MouseUp;
    ev.button = b;
    Queue(ev);
  }
}

#endif

void DestroyWin(void *native) {
#ifndef _WIN32
  if (g_grabFor == native)
    LetGrabGo();
#endif
  if (g_asked == native)
    g_asked = nullptr;
  g_places.erase(static_cast<SDL_Window *>(native));
  g_unasked.erase(static_cast<SDL_Window *>(native));
  SDL_DestroyWindow(static_cast<SDL_Window *>(native));
}

// Puts the native window where USER has it, if it is not there.
void ApplyPlace(SDL_Window *w) {
  auto it = g_places.find(w);
  if (it == g_places.end())
    return;
  const SDL_Rect &r = it->second;
  int ow, oh;
  SDL_GetWindowSize(w, &ow, &oh);
  if (ow != r.w || oh != r.h)
    SDL_SetWindowSize(w, r.w, r.h);
  // SDL's idea of the place may be stale, so always tell the server.
  SDL_SetWindowPosition(w, r.x, r.y);
}

void SetRect(void *native, int x, int y, int cx, int cy) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  g_places[w] =
      SDL_Rect{Dev(x), Dev(y), Dev(std::max(cx, 1)), Dev(std::max(cy, 1))};
  ApplyPlace(w);
}

void ShowWin(void *native, bool show) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (show) {
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED)
      SDL_RestoreWindow(w);
    // Make the window's surface while it is still hidden (SDL may make a
    // new native window for it), then place it, then map it.
    SDL_GetWindowSurface(w);
    SetXIdentity(w); // again, in case SDL made a new native window
    ApplyPlace(w);
    SDL_Window *had = SDL_GetKeyboardFocus();
    if (!had || had == w)
      had = g_asked; // SDL may not know the focus between two reports
    SDL_ShowWindow(w);
    // USER activates the window right after (ActivateWin) if it should;
    // until then the focus SDL gives a newly shown window is not asked for.
    g_unasked.insert(w);
    if (had && had != w && (SDL_GetWindowFlags(had) & SDL_WINDOW_SHOWN))
      AskFocus(had);
  } else
    SDL_HideWindow(w);
}

bool MinimizeWin(void *native) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  // Without a window manager (as under a bare X server) nothing would
  // happen: then the caller keeps the window as an icon of its own.
  g_noWM = !WindowManagerRuns();
  if (g_noWM)
    return false;
  // A window shown minimized from hidden is mapped first: the window
  // manager iconifies only windows it manages.
  if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) {
    SDL_GetWindowSurface(w);
    SetXIdentity(w);
    ApplyPlace(w);
    SDL_ShowWindow(w);
  }
  SDL_MinimizeWindow(w);
  return true;
}

void ActivateWin(void *native) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
    return;
  g_unasked.erase(w);
  SDL_RaiseWindow(w);
  AskFocus(w);
}

void SetTitle(void *native, const char *utf8) {
  SDL_SetWindowTitle(static_cast<SDL_Window *>(native), utf8);
}

void SetIcon(void *native, const IconImage &icon) {
  if (!icon.pixels || icon.width <= 0 || icon.height <= 0)
    return;
  SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height,
                                                  32, SDL_PIXELFORMAT_ARGB8888);
  if (!s)
    return;
  for (int y = 0; y < icon.height; ++y) {
    uint32_t *row = reinterpret_cast<uint32_t *>(
        static_cast<uint8_t *>(s->pixels) + y * s->pitch);
    for (int x = 0; x < icon.width; ++x) {
      size_t i = size_t(y) * icon.width + x;
      bool t   = icon.transparent && icon.transparent[i];
      row[x]   = t ? 0 : (0xFF000000u | icon.pixels[i]);
    }
  }
  SDL_SetWindowIcon(static_cast<SDL_Window *>(native), s);
  SDL_FreeSurface(s);
}

#ifndef _WIN32 // X only
// A 256-colour X server (PseudoColor): SDL makes the windows but has no
// surface to draw them with ("Unknown window pixel format"), so they
// would stay black. There they are drawn with Xlib, as 3.1 drew on a
// palette display: our colours are allocated in the screen's default
// colormap (installed on a bare server, and the one a window manager
// shows for windows that name it): the 20 static colours of the system
// palette, which the frame and the controls use, and a 6 x 6 x 6 cube for
// pictures; every pixel is then the colormap's nearest entry.
struct ColormapMatch {
  bool made     = false;
  Colormap cmap = 0;
  std::vector<std::pair<uint32_t, uint8_t>> entries; // 0xRRGGBB, pixel
  std::map<uint32_t, uint8_t> cache;
  std::map<SDL_Window *, ::Window> windows; // given the colormap
  GC gc          = nullptr;
  Visual *visual = nullptr;
};
ColormapMatch g_cmap;

void MakeColormapMatch() {
  if (g_cmap.made || !g_x)
    return;
  g_cmap.made                     = true;
  int sc                          = DefaultScreen(g_x);
  g_cmap.cmap                     = DefaultColormap(g_x, sc);
  static const uint32_t kStatic[] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
      0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
      0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::vector<uint32_t> wanted(std::begin(kStatic), std::end(kStatic));
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        wanted.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 |
                         uint32_t(b * 51));
  for (uint32_t c : wanted) {
    XColor x{};
    x.red   = uint16_t(((c >> 16) & 0xFF) * 257);
    x.green = uint16_t(((c >> 8) & 0xFF) * 257);
    x.blue  = uint16_t((c & 0xFF) * 257);
    x.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(g_x, g_cmap.cmap, &x); // a full colormap: the nearest below
  }
  // Whatever the colormap holds now, ours and other programs', is matched.
  int n = std::min(DisplayCells(g_x, sc), 256);
  std::vector<XColor> all(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    all[size_t(i)].pixel = unsigned(i);
  if (n > 0)
    XQueryColors(g_x, g_cmap.cmap, all.data(), n);
  for (const XColor &x : all)
    g_cmap.entries.push_back({uint32_t(x.red >> 8) << 16 |
                                  uint32_t(x.green >> 8) << 8 |
                                  uint32_t(x.blue >> 8),
                              uint8_t(x.pixel)});
}

uint8_t NearestPixel(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  auto it = g_cmap.cache.find(rgb);
  if (it != g_cmap.cache.end())
    return it->second;
  long best   = -1;
  uint8_t pix = 0;
  for (const auto &e : g_cmap.entries) {
    long dr = long((e.first >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
    long dg = long((e.first >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
    long db = long(e.first & 0xFF) - long(rgb & 0xFF);
    long d  = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      pix  = e.second;
    }
  }
  if (g_cmap.cache.size() < 65536)
    g_cmap.cache[rgb] = pix;
  return pix;
}

// Shows the rectangle c of a window's logical pixels on its 8-bit X
// window; false where the window is not one.
bool PresentThroughColormap(SDL_Window *w, const Surface &s, const IRect &c) {
  ::Window xid = g_x ? XidOf(w) : 0;
  if (!xid)
    return false;
  auto known = g_cmap.windows.find(w);
  if (known == g_cmap.windows.end() || known->second != xid) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_x, xid, &a) || a.depth != 8 ||
        a.visual != DefaultVisual(g_x, DefaultScreen(g_x)))
      return false;
    MakeColormapMatch();
    XSetWindowColormap(g_x, xid, g_cmap.cmap);
    if (!g_cmap.gc)
      g_cmap.gc = XCreateGC(g_x, xid, 0, nullptr);
    g_cmap.visual     = a.visual;
    g_cmap.windows[w] = xid;
  }
  int n  = Scale();
  int cx = (c.right - c.left) * n, cy = (c.bottom - c.top) * n;
  std::vector<char> data;
  try {
    data.resize(size_t(cx) * size_t(cy));
  } catch (const std::bad_alloc &) {
    return true;
  }
  for (int y = 0; y < cy; ++y) {
    const uint32_t *in = s.pixels + size_t(c.top + y / n) * s.pitch + c.left;
    char *out          = data.data() + size_t(y) * cx;
    for (int x = 0; x < cx; ++x)
      out[x] = char(NearestPixel(in[x / n]));
  }
  XImage *img = XCreateImage(g_x, g_cmap.visual, 8, ZPixmap, 0, data.data(),
                             unsigned(cx), unsigned(cy), 8, cx);
  if (!img)
    return true;
  XPutImage(g_x, xid, g_cmap.gc, img, 0, 0, c.left * n, c.top * n, unsigned(cx),
            unsigned(cy));
  img->data = nullptr; // ours, not Xlib's to free
  XDestroyImage(img);
  XFlush(g_x);
  return true;
}

#endif

void Present(void *native, const Surface &surface, const IRect &dirty) {
  SDL_Window *w = static_cast<SDL_Window *>(native);
  if (!surface.pixels)
    return;
  IRect c = dirty.Intersect({0, 0, surface.width, surface.height});
  if (c.Empty())
    return;
  SDL_Surface *ws = SDL_GetWindowSurface(w);
#ifndef _WIN32
  if ((!ws || ws->format->BytesPerPixel == 1) &&
      PresentThroughColormap(w, surface, c))
    return;
#endif
  if (!ws)
    return;
  int n = Scale();
  SDL_Rect r{c.left, c.top, c.right - c.left, c.bottom - c.top};
  SDL_Rect d{Dev(r.x), Dev(r.y), Dev(r.w), Dev(r.h)};
  SDL_Surface *src = nullptr;
  std::vector<uint32_t> big;
  if (n == 1) {
    src = SDL_CreateRGBSurfaceWithFormatFrom(
        surface.pixels, surface.width, surface.height, 32, surface.pitch * 4,
        SDL_PIXELFORMAT_RGB888);
  } else {
    // Every logical pixel becomes n x n device pixels: nearest neighbour,
    // done here so that no filter of SDL's can blur them.
    try {
      big.resize(size_t(d.w) * size_t(d.h));
    } catch (const std::bad_alloc &) {
      return;
    }
    for (int y = 0; y < r.h; ++y) {
      const uint32_t *in =
          surface.pixels + size_t(r.y + y) * surface.pitch + r.x;
      uint32_t *out = big.data() + size_t(y) * n * d.w;
      for (int x = 0; x < r.w; ++x)
        std::fill_n(out + x * n, n, in[x]);
      for (int k = 1; k < n; ++k)
        std::copy_n(out, d.w, out + size_t(k) * d.w);
    }
    src = SDL_CreateRGBSurfaceWithFormatFrom(big.data(), d.w, d.h, 32, d.w * 4,
                                             SDL_PIXELFORMAT_RGB888);
  }
  if (!src)
    return;
  SDL_Rect from = n == 1 ? r : SDL_Rect{0, 0, d.w, d.h};
  SDL_Rect to   = d;
  SDL_BlitSurface(src, &from, ws, &to);
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurfaceRects(w, &d, 1);
}

// The mouse on the logical screen.
void MousePos(int *x, int *y) {
  int gx, gy;
  SDL_GetGlobalMouseState(&gx, &gy);
  *x = Logical(gx);
  *y = Logical(gy);
}

int VkFromKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z)
    return int('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return int('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return VK_F1 + int(k - SDLK_F1);
  switch (k) {
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return VK_RETURN;
  case SDLK_ESCAPE:
    return VK_ESCAPE;
  case SDLK_BACKSPACE:
    return VK_BACK;
  case SDLK_TAB:
    return VK_TAB;
  case SDLK_SPACE:
    return VK_SPACE;
  case SDLK_LEFT:
    return VK_LEFT;
  case SDLK_RIGHT:
    return VK_RIGHT;
  case SDLK_UP:
    return VK_UP;
  case SDLK_DOWN:
    return VK_DOWN;
  case SDLK_HOME:
    return VK_HOME;
  case SDLK_END:
    return VK_END;
  case SDLK_PAGEUP:
    return VK_PRIOR;
  case SDLK_PAGEDOWN:
    return VK_NEXT;
  case SDLK_INSERT:
    return VK_INSERT;
  case SDLK_DELETE:
    return VK_DELETE;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT:
    return VK_SHIFT;
  case SDLK_LCTRL:
  case SDLK_RCTRL:
    return VK_CONTROL;
  case SDLK_LALT:
  case SDLK_RALT:
    return VK_MENU;
  case SDLK_CAPSLOCK:
    return VK_CAPITAL;
  case SDLK_PAUSE:
    return VK_PAUSE;
  }
  return 0;
}

bool IsModifier(SDL_Keycode k) {
  switch (k) {
  case SDLK_LSHIFT:
  case SDLK_RSHIFT:
  case SDLK_LCTRL:
  case SDLK_RCTRL:
  case SDLK_LALT:
  case SDLK_RALT:
  case SDLK_LGUI:
  case SDLK_RGUI:
    return true;
  }
  return false;
}

// What the window manager did to one of our windows.
void TranslateWindowEvent(const SDL_Event &e) {
  Event ev;
  ev.window = IdOf(e.window.windowID);
  if (!ev.window)
    return;
  switch (e.window.event) {
  case SDL_WINDOWEVENT_CLOSE:
    ev.type = EventType::Close;
    Queue(ev);
    break;
  case SDL_WINDOWEVENT_FOCUS_GAINED:
    g_focusJustGained = true;
    g_focusGainedAt   = e.window.timestamp;
    if (StaleFocus(SDL_GetWindowFromID(e.window.windowID)))
      break;
    ev.type = EventType::Activate;
    Queue(ev);
    break;
  case SDL_WINDOWEVENT_FOCUS_LOST:
    // The focus moved on to another program, not to another of our
    // windows (an open list, a dialog): X says where it is now.
#ifndef _WIN32
    if (g_x && !FocusIsOurs()) {
      ev.type = EventType::Deactivate;
      Queue(ev);
    }
#endif
    break;
  case SDL_WINDOWEVENT_MINIMIZED:
    ev.type = EventType::Minimized;
    Queue(ev);
    break;
  case SDL_WINDOWEVENT_RESTORED:
    ev.type = EventType::Restored;
    Queue(ev);
    break;
  case SDL_WINDOWEVENT_EXPOSED:
  case SDL_WINDOWEVENT_SIZE_CHANGED:
  case SDL_WINDOWEVENT_SHOWN:
    ev.type = EventType::Expose;
    Queue(ev);
    break;
  }
}

void Translate(const SDL_Event &e) {
  Event ev;
  int gx, gy;
  bool afterFocus   = g_focusJustGained;
  g_focusJustGained = false;
  if (e.type == SDL_KEYDOWN && afterFocus && IsModifier(e.key.keysym.sym) &&
      e.key.timestamp - g_focusGainedAt <= 1) {
    g_focusJustGained = true; // several held modifiers come in a row
    return;
  }
  switch (e.type) {
#ifdef _WIN32
  case SDL_DROPBEGIN:
    g_dropping.clear();
    g_dropWindow = e.drop.windowID;
    break;
  case SDL_DROPFILE:
    if (e.drop.file) {
      g_dropping.push_back(e.drop.file);
      SDL_free(e.drop.file);
    }
    break;
  case SDL_DROPCOMPLETE: {
    WindowId id = IdOf(g_dropWindow ? g_dropWindow : e.drop.windowID);
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    if (id && !g_dropping.empty() && WouldTake(id, x, y))
      Dropped(id, x, y, std::move(g_dropping), ++g_drops);
    g_dropping.clear();
    g_dropWindow = 0;
    break;
  }
#endif
  case SDL_MOUSEMOTION:
    // While a button is held (the mouse captured) X11's global mouse
    // state stays where the press was; the event's own place is right.
    if (SDL_Window *w = SDL_GetWindowFromID(e.motion.windowID)) {
      SDL_GetWindowPosition(w, &gx, &gy);
      gx = Logical(gx + e.motion.x);
      gy = Logical(gy + e.motion.y);
    } else {
      MousePos(&gx, &gy);
    }
    ev.type = EventType::MouseMove;
    ev.x = gx, ev.y = gy;
    Queue(ev);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    int b = e.button.button == SDL_BUTTON_LEFT     ? 0
            : e.button.button == SDL_BUTTON_RIGHT  ? 1
            : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                   : -1;
    if (b < 0)
      break;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    g_buttonsDown += down ? 1 : -1;
    if (g_buttonsDown < 0)
      g_buttonsDown = 0;
    // Keep reporting the mouse while a button is held outside the window.
    SDL_CaptureMouse(g_buttonsDown > 0 ? SDL_TRUE : SDL_FALSE);
#ifndef _WIN32
    if (g_buttonsDown == 0)
      TakeGrab(); // one asked for while SDL held its own
#endif
    MousePos(&gx, &gy);
    ev.type   = down ? EventType::MouseDown : EventType::MouseUp;
    ev.button = b;
    ev.x = gx, ev.y = gy;
    Queue(ev);
    break;
  }
  case SDL_MOUSEWHEEL:
    MousePos(&gx, &gy);
    ev.type  = EventType::Wheel;
    ev.delta = e.wheel.y * 120 *
               (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
    ev.x = gx, ev.y = gy;
    if (ev.delta)
      Queue(ev);
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    int vk = VkFromKey(e.key.keysym.sym);
    if (!vk)
      break;
    bool down = e.type == SDL_KEYDOWN;
    ev.type   = down ? EventType::KeyDown : EventType::KeyUp;
    ev.vk     = vk;
    Queue(ev);
    if (!down)
      break;
    Uint16 mod = e.key.keysym.mod;
    if (uint32_t ch = CharForKeyPress(vk, mod & KMOD_SHIFT, mod & KMOD_CTRL,
                                      mod & KMOD_ALT)) {
      Event c;
      c.type = EventType::Char;
      c.vk   = vk;
      c.ch   = ch;
      Queue(c);
    }
    break;
  }
  case SDL_TEXTINPUT: {
    if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT))
      break;
    const unsigned char *p =
        reinterpret_cast<const unsigned char *>(e.text.text);
    while (*p) {
      uint32_t cp;
      if (!NextUtf8Char(&p, &cp))
        continue;
      if (cp < 0x10000 && cp >= 0x20) {
        Event c;
        c.type = EventType::Char;
        c.ch   = cp;
        Queue(c);
      }
    }
    break;
  }
  case SDL_WINDOWEVENT:
    TranslateWindowEvent(e);
    break;
  }
}

bool NextEvent(Event *event, int timeoutMs, int wakeFd) {
  Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Event e;
    while (g_pending.empty() && SDL_PollEvent(&e))
      Translate(e);
#ifdef _WIN32
    if (g_appDeactivated) {
      g_appDeactivated = false;
      Event ev;
      ev.type = EventType::Deactivate;
      Queue(ev);
    }
#else
    TakeGrab(); // one that could not be taken yet
    ReadGrabbedPointer();
    xdnd::Pump();
#endif
    if (!g_pending.empty()) {
      *event = g_pending.front();
      g_pending.pop_front();
      return true;
    }
    if (timeoutMs == 0)
      return false;
    if (timeoutMs > 0 && int(SDL_GetTicks() - start) >= timeoutMs)
      return false;
    // Wait in short slices so that a signal (wakeFd) is seen soon. Not
    // SDL_WaitEventTimeout: its wake-up message goes to a window through a
    // second X connection, and when that window has just been destroyed
    // the X error ends the process.
    int slice = 5;
    if (timeoutMs > 0)
      slice = std::min<int>(slice, timeoutMs - int(SDL_GetTicks() - start));
#ifdef _WIN32
    (void)wakeFd; // none on Windows
    SDL_Delay(Uint32(std::max(slice, 1)));
#else
    pollfd p{wakeFd, POLLIN, 0};
    if (wakeFd >= 0) {
      if (poll(&p, 1, std::max(slice, 1)) > 0)
        return false;
    } else
      SDL_Delay(Uint32(std::max(slice, 1)));
#endif
    SDL_PumpEvents();
  }
}

// Every cursor, the stock ones too, is a colour cursor made from its
// pixels, so the pointer looks the same on every desktop. It is magnified
// by the display's scale like every window's pixels.
void SetCursorShape(const IconObject *c) {
  static std::map<std::pair<const IconObject *, int>, SDL_Cursor *> made;
  if (!c) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_Cursor *&cur = made[{c, Scale()}];
  if (!cur && c->width > 0 && c->height > 0) {
    int n          = Scale();
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(
        0, c->width * n, c->height * n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      for (int y = 0; y < c->height * n; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(
            static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < c->width * n; ++x) {
          size_t i = size_t(y / n) * c->width + x / n;
          bool t   = i >= c->pixels.size() ||
                   (i < c->transparent.size() && c->transparent[i]);
          row[x] = t ? 0 : (0xFF000000u | c->pixels[i]);
        }
      }
      cur = SDL_CreateColorCursor(s, c->hotX * n, c->hotY * n);
      SDL_FreeSurface(s);
    }
  }
  if (cur)
    SDL_SetCursor(cur);
  SDL_PumpEvents(); // shows it now, also while the program is busy
}

void SetClipboard(const char *utf8) {
  SDL_SetClipboardText(utf8 ? utf8 : "");
}

bool GetClipboard(char **utf8) {
  if (!SDL_HasClipboardText())
    return false;
  char *t = SDL_GetClipboardText();
  if (!t)
    return false;
  size_t n = strlen(t);
  *utf8    = static_cast<char *>(malloc(n + 1));
  if (*utf8)
    memcpy(*utf8, t, n + 1);
  SDL_free(t);
  return *utf8 != nullptr;
}

// An X or a Wayland server is set; Windows always has its desktop.
bool Available() {
#ifdef _WIN32
  return true;
#else
  const char *dpy = getenv("DISPLAY"), *wl = getenv("WAYLAND_DISPLAY");
  return (dpy && *dpy) || (wl && *wl);
#endif
}

// sdl:x8, a 256-colour palette device.
bool ParseOptions(const char *options, int *, int *, bool *pal) {
  *pal = strcmp(options, "x8") == 0;
  return *pal;
}

Backend MakeSdl() {
  Backend b;
  b.name         = "sdl";
  b.available    = Available;
  b.parseOptions = ParseOptions;
#ifndef _WIN32
  b.wholeError = kXFailure;
#endif
  b.start          = Start;
  b.stop           = Stop;
  b.screenSize     = ScreenSize;
  b.createWindow   = CreateWin;
  b.destroyWindow  = DestroyWin;
  b.setWindowRect  = SetRect;
  b.showWindow     = ShowWin;
  b.minimizeWindow = MinimizeWin;
  b.activateWindow = ActivateWin;
#ifndef _WIN32
  b.grabPointer = GrabPointer;
#endif
  b.setTitle        = SetTitle;
  b.setIcon         = SetIcon;
  b.present         = Present;
  b.showMoveOutline = ShowMoveOutline;
  b.nextEvent       = NextEvent;
#ifdef _WIN32
  b.finishDrop = FinishDrop;
#else
  b.finishDrop = xdnd::Finish;
#endif
  b.setCursor        = SetCursorShape;
  b.setClipboardText = SetClipboard;
  b.getClipboardText = GetClipboard;
  return b;
}

} // namespace

const Backend kSdlBackend = MakeSdl();

} // namespace win16::display
