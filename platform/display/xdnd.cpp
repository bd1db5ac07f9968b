// xdnd.cpp - the XDND target (version 5) of the SDL display.
//
// A source sends its messages to the SDL window under the pointer, that
// is, to SDL's X connection. An Xlib wire-to-event hook on that
// connection takes them out before SDL sees them (SDL's own parser of the
// file list is not safe on hostile lists), and they are answered from our
// own connection. The file list is fetched onto a window of ours and read
// by our own strict parser.
//
// The source hears the truth: XdndStatus accepts only while a drop there
// would be taken, and XdndFinished says whether USER took it.
#include "display/xdnd.h"

#include "display/urilist.h"

#include <X11/Xatom.h>
#include <climits>
#include <deque>
#include <map>
#include <unistd.h>

// Xlib's hook for turning wire events into XEvents (Xlibint.h).
struct _xEvent;
extern "C" Bool (*XESetWireToEvent(Display *, int,
                                   Bool (*)(Display *, XEvent *,
                                            _xEvent *)))(Display *, XEvent *,
                                                         _xEvent *);

namespace win16::display::xdnd {
namespace {

using WireProc = Bool (*)(Display *, XEvent *, _xEvent *);

constexpr long kVersion = 5;
// A list longer than this is refused whole (bytes).
constexpr long kMaxList = 32L << 20;

Display *g_own  = nullptr;
Display *g_sdl  = nullptr;
WireProc g_wire = nullptr; // the converter the hook stands in front of
::Window g_win  = 0;       // ours: the list is put on it
Hooks g_hooks;
std::string g_host;

struct Atoms {
  Atom aware, enter, position, status, leave, drop, finished, selection,
      typeList, copy, uriList, property, incr;
} A;

// Messages caught on SDL's connection, handled at the next Pump. The
// hook runs inside Xlib on SDL's connection (on the one thread), where it
// must make no Xlib call; it only copies.
std::deque<XClientMessageEvent> g_caught;

// The drag in progress: one source at a time, as the protocol has it.
struct Drag {
  bool active     = false;
  ::Window source = 0;
  ::Window target = 0; // the window the source sent to
  int version     = 0;
  bool uriList    = false; // the source offers text/uri-list
  int x = 0, y = 0;        // root position, device pixels
  bool accepted = false;   // what the last XdndStatus said
  bool fetching = false;   // the list was asked for
} g_drag;

// Drops handed to USER, waiting for its answer.
struct Waiting {
  ::Window source, target;
};
std::map<uint32_t, Waiting> g_waiting;
uint32_t g_nextDrop = 1;

int IgnoreError(Display *, XErrorEvent *) {
  return 0;
}

// The source may vanish at any moment: what is sent to it, or read from
// it, must not end the process with an X error.
template <class F> void Guarded(F f) {
  XSync(g_own, False);
  auto old = XSetErrorHandler(IgnoreError);
  f();
  XSync(g_own, False);
  XSetErrorHandler(old);
}

bool IsOurs(Atom t) {
  return t == A.enter || t == A.position || t == A.leave || t == A.drop;
}

Bool Catch(Display *d, XEvent *re, _xEvent *wire) {
  Bool keep = g_wire ? g_wire(d, re, wire) : False;
  if (keep && re->type == ClientMessage && re->xclient.format == 32 &&
      IsOurs(re->xclient.message_type)) {
    g_caught.push_back(re->xclient);
    return False;
  }
  return keep;
}

void Send(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type         = ClientMessage;
  e.xclient.display      = g_own;
  e.xclient.window       = to;
  e.xclient.message_type = type;
  e.xclient.format       = 32;
  e.xclient.data.l[0]    = l0;
  e.xclient.data.l[1]    = l1;
  e.xclient.data.l[2]    = l2;
  e.xclient.data.l[3]    = l3;
  e.xclient.data.l[4]    = l4;
  Guarded([&] { XSendEvent(g_own, to, False, NoEventMask, &e); });
}

void SendFinished(::Window source, ::Window target, bool taken) {
  Send(source, A.finished, long(target), taken ? 1 : 0,
       taken ? long(A.copy) : long(None), 0, 0);
}

// More than three types: the source lists them on its window.
bool ListsUriList(::Window source) {
  bool found = false;
  Guarded([&] {
    Atom type       = None;
    int format      = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(g_own, source, A.typeList, 0, 1024, False, XA_ATOM,
                           &type, &format, &n, &left, &data) == Success &&
        type == XA_ATOM && format == 32)
      for (unsigned long i = 0; i < n; ++i)
        found = found || reinterpret_cast<Atom *>(data)[i] == A.uriList;
    if (data)
      XFree(data);
  });
  return found;
}

void OnEnter(const XClientMessageEvent &m) {
  g_drag      = Drag{}; // a new drag starts clean
  int version = int((unsigned long)m.data.l[1] >> 24);
  if (version < 3)
    return; // older than any source still about: not understood
  g_drag.active  = true;
  g_drag.source  = ::Window(m.data.l[0]);
  g_drag.target  = m.window;
  g_drag.version = version;
  if (m.data.l[1] & 1)
    g_drag.uriList = ListsUriList(g_drag.source);
  else
    for (int i = 2; i <= 4; ++i)
      g_drag.uriList = g_drag.uriList || Atom(m.data.l[i]) == A.uriList;
}

void OnPosition(const XClientMessageEvent &m) {
  if (!g_drag.active || ::Window(m.data.l[0]) != g_drag.source ||
      g_drag.fetching)
    return;
  g_drag.x        = int((unsigned long)m.data.l[2] >> 16 & 0xFFFF);
  g_drag.y        = int((unsigned long)m.data.l[2] & 0xFFFF);
  WindowId id     = g_hooks.idOf(g_drag.target);
  g_drag.accepted = g_drag.uriList && g_hooks.wouldTake(id, g_drag.x, g_drag.y);
  // Bit 1: a position message for every move, since the answer may change
  // anywhere (a box opens).
  Send(g_drag.source, A.status, long(g_drag.target),
       (g_drag.accepted ? 1 : 0) | 2, 0, 0,
       g_drag.accepted ? long(A.copy) : long(None));
}

void OnDrop(const XClientMessageEvent &m) {
  if (!g_drag.active || ::Window(m.data.l[0]) != g_drag.source ||
      g_drag.fetching)
    return;
  if (!g_drag.accepted) {
    SendFinished(g_drag.source, g_drag.target, false);
    g_drag = Drag{};
    return;
  }
  g_drag.fetching = true;
  Time t          = g_drag.version >= 1 ? Time(m.data.l[2]) : CurrentTime;
  XDeleteProperty(g_own, g_win, A.property);
  XConvertSelection(g_own, A.selection, A.uriList, A.property, g_win, t);
  XFlush(g_own);
}

// The list has come (or not): read it, and hand its names to USER.
void OnSelection(const XSelectionEvent &e) {
  if (!g_drag.fetching || e.requestor != g_win)
    return;
  Drag d = g_drag;
  g_drag = Drag{};
  std::vector<std::string> names;
  if (e.property != None) {
    Atom type       = None;
    int format      = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    // An incremental transfer (INCR) is only for lists far longer than any
    // real drop; it is refused with the lists over kMaxList.
    if (XGetWindowProperty(g_own, g_win, A.property, 0, kMaxList / 4, True,
                           AnyPropertyType, &type, &format, &n, &left,
                           &data) == Success &&
        type != A.incr && format == 8 && left == 0 && data)
      names = ParseUriList(reinterpret_cast<const char *>(data), n, g_host);
    if (data)
      XFree(data);
    XDeleteProperty(g_own, g_win, A.property);
  }
  if (names.empty()) {
    SendFinished(d.source, d.target, false);
    return;
  }
  uint32_t drop = g_nextDrop++;
  if (!g_nextDrop)
    g_nextDrop = 1;
  g_waiting[drop] = {d.source, d.target};
  g_hooks.dropped(g_hooks.idOf(d.target), d.x, d.y, std::move(names), drop);
}

} // namespace

bool Start(Display *own, Display *sdl, const Hooks &hooks) {
  if (g_own || !own || !sdl || !hooks.idOf || !hooks.wouldTake ||
      !hooks.dropped)
    return false;
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0)
    g_host = host;
  g_hooks     = hooks;
  g_own       = own;
  g_sdl       = sdl;
  A.aware     = XInternAtom(own, "XdndAware", False);
  A.enter     = XInternAtom(own, "XdndEnter", False);
  A.position  = XInternAtom(own, "XdndPosition", False);
  A.status    = XInternAtom(own, "XdndStatus", False);
  A.leave     = XInternAtom(own, "XdndLeave", False);
  A.drop      = XInternAtom(own, "XdndDrop", False);
  A.finished  = XInternAtom(own, "XdndFinished", False);
  A.selection = XInternAtom(own, "XdndSelection", False);
  A.typeList  = XInternAtom(own, "XdndTypeList", False);
  A.copy      = XInternAtom(own, "XdndActionCopy", False);
  A.uriList   = XInternAtom(own, "text/uri-list", False);
  A.property  = XInternAtom(own, "WIN16_DROP", False);
  A.incr      = XInternAtom(own, "INCR", False);
  XSetWindowAttributes attrs{};
  g_win  = XCreateWindow(own, DefaultRootWindow(own), -10, -10, 1, 1, 0, 0,
                         InputOnly, CopyFromParent, 0, &attrs);
  g_wire = XESetWireToEvent(sdl, ClientMessage, Catch);
  XFlush(own);
  return true;
}

bool Started() {
  return g_own != nullptr;
}

void Stop() {
  if (!g_own)
    return;
  for (auto &w : g_waiting)
    SendFinished(w.second.source, w.second.target, false);
  g_waiting.clear();
  if (g_drag.active)
    SendFinished(g_drag.source, g_drag.target, false);
  g_drag = Drag{};
  g_caught.clear();
  if (g_sdl && g_wire)
    XESetWireToEvent(g_sdl, ClientMessage, g_wire);
  XDestroyWindow(g_own, g_win);
  XFlush(g_own);
  g_own = g_sdl = nullptr;
  g_wire        = nullptr;
  g_win         = 0;
}

void MakeAware(::Window w) {
  if (!g_own || !w)
    return;
  long v = kVersion;
  XChangeProperty(g_own, w, A.aware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(&v), 1);
  XFlush(g_own);
}

void Pump() {
  if (!g_own)
    return;
  while (!g_caught.empty()) {
    XClientMessageEvent m = g_caught.front();
    g_caught.pop_front();
    if (m.message_type == A.enter)
      OnEnter(m);
    else if (m.message_type == A.position)
      OnPosition(m);
    else if (m.message_type == A.leave) {
      if (g_drag.active && ::Window(m.data.l[0]) == g_drag.source &&
          !g_drag.fetching)
        g_drag = Drag{};
    } else if (m.message_type == A.drop)
      OnDrop(m);
  }
  while (XPending(g_own)) {
    XEvent e;
    XNextEvent(g_own, &e);
    if (e.type == SelectionNotify)
      OnSelection(e.xselection);
  }
}

void Finish(uint32_t drop, bool taken) {
  auto it = g_waiting.find(drop);
  if (it == g_waiting.end() || !g_own)
    return;
  Waiting w = it->second;
  g_waiting.erase(it);
  SendFinished(w.source, w.target, taken);
}

} // namespace win16::display::xdnd
