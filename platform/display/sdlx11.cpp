// sdlx11.cpp - the SDL display's X side, on a connection of our own
// (Xlib): whether the server can be reached at all (given up after a
// while), whether a window manager runs, the desktop's scale; what SDL
// does not set (WM_CLASS, WM_TRANSIENT_FOR); the pointer grab a popup
// asks for; the move outline on a bare server; drawing on a 256-colour
// (PseudoColor) server; and the target of files dropped on our windows
// (xdnd.cpp), SDL's own drop handling left off. Under Wayland the X parts
// find no connection and do nothing.
#include "display/sdlpriv.h"
#include "display/xconnect.h"
#include "display/xdnd.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>

namespace win16::display::sdl {
namespace {

Display *g_x = nullptr; // our own X connection; null off X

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

} // namespace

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

namespace {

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

} // namespace

// What the window manager reads before a window is mapped: the name and
// class the desktop entry matches (StartupWMClass), and the owner an owned
// window stays above and is minimized with.
void SetIdentity(SDL_Window *w) {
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
namespace {

WindowId IdOfX(::Window xid) {
  for (const auto &p : g_places)
    if (XidOf(p.first) == xid)
      return WindowId(SDL_GetWindowData(p.first, "id"));
  return 0;
}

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

} // namespace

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
bool SystemStart(std::string *error) {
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
  return true;
}

void SystemStarted() {
  // Files are dropped through our own XDND target; without X the windows
  // take none.
  for (Uint32 t : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
    SDL_EventState(t, SDL_DISABLE);
}

void SystemStopping() {
  xdnd::Stop();
}

void SystemStopped() {
  if (g_x)
    XCloseDisplay(g_x); // the outline's GC goes with it
  g_x            = nullptr;
  g_outlineGC    = nullptr;
  g_outlineShown = false;
}

void ForgetWindow(SDL_Window *w) {
  if (g_grabFor == w)
    LetGrabGo();
}

bool PresentNative(SDL_Window *w, const Surface &s, const IRect &c) {
  return PresentThroughColormap(w, s, c);
}

// Nothing comes from SDL that only X has: drops come from our own target.
bool TranslateSystem(const SDL_Event &) {
  return false;
}

void ButtonsReleased() {
  TakeGrab(); // one asked for while SDL held its own
}

bool FocusLeftProgram() {
  // X says where the focus is now.
  return g_x && !FocusIsOurs();
}

void PumpSystem() {
  TakeGrab(); // one that could not be taken yet
  ReadGrabbedPointer();
  xdnd::Pump();
}

bool WaitSlice(int ms, int wakeFd) {
  pollfd p{wakeFd, POLLIN, 0};
  if (wakeFd >= 0)
    return poll(&p, 1, ms) > 0;
  SDL_Delay(Uint32(ms));
  return false;
}

namespace {

// An X or a Wayland server is set.
bool Available() {
  const char *dpy = getenv("DISPLAY"), *wl = getenv("WAYLAND_DISPLAY");
  return (dpy && *dpy) || (wl && *wl);
}

} // namespace

void FillSystemSlots(Backend *b) {
  b->available       = Available;
  b->wholeError      = kXFailure;
  b->grabPointer     = GrabPointer;
  b->showMoveOutline = ShowMoveOutline;
  b->finishDrop      = xdnd::Finish;
}

} // namespace win16::display::sdl
