// message.cpp - the message queue: posting and sending, GetMessage and
// PeekMessage, input from the display turned into messages, WM_PAINT and
// WM_TIMER generation, waiting, the idle hook of the tests and the end
// of the session on SIGTERM / SIGHUP or as the display tells it.
//
// Order of retrieval, as on Windows: posted messages, then WM_QUIT, then
// input, then WM_PAINT (parents before children), then WM_TIMER.
#include "kernel/ending.h"
#include "hooks.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include "winsys.h"
#endif

namespace win16::user {

namespace {

volatile sig_atomic_t g_endSession = 0;
int g_wakePipe[2]                  = {-1, -1};

// The menu key (Alt, or F10 without Alt) pressed with no other key or
// button since; at its release it becomes g_menuKeyUp, for DefWindowProc.
int g_menuKeyDown = 0;
int g_menuKeyUp   = 0;

TESTIDLEHOOK g_idleHook = nullptr;
void *g_idleData        = nullptr;
long g_idleCalls        = 0; // hook calls in a row with no message retrieved
constexpr long kMaxIdleCalls = 100000;
constexpr int kSliceMs       = 50; // the longest wait without a wake pipe

void OnEndSignal(int) {
  g_endSession = 1;
  kernel::RequestEnd(); // a save that waits for a lock gives up
  if (g_wakePipe[1] >= 0) {
    char c    = 1;
    ssize_t r = write(g_wakePipe[1], &c, 1);
    (void)r;
  }
}

bool InRange(UINT msg, UINT min, UINT max) {
  if (min == 0 && max == 0)
    return true;
  return msg >= min && msg <= max;
}

bool Match(const MSG &m, HWND hwnd, UINT min, UINT max) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd))
    return false;
  return InRange(m.message, min, max);
}

// The session's end as Windows tells it: every top-level window is asked,
// then told.
void TellEndSession() {
  std::vector<HWND> tops = S().topLevels;
  for (HWND h : tops)
    if (W(h))
      Send(h, WM_QUERYENDSESSION, 0, 0);
  for (HWND h : tops)
    if (W(h))
      Send(h, WM_ENDSESSION, TRUE, 0);
}

// The session ends (SIGTERM, SIGHUP, Ctrl+C): told, and the process goes.
void EndSession() {
  static bool ending = false; // a message sent meanwhile may end it again
  if (ending)
    return;
  ending       = true;
  g_endSession = 0;
  TellEndSession();
  fflush(nullptr);
  std::exit(0);
}

WORD MouseKeys() {
  const uint8_t *k = S().keys;
  WORD f           = 0;
  if (k[VK_LBUTTON] & 0x80)
    f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80)
    f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80)
    f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80)
    f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80)
    f |= MK_CONTROL;
  return f;
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
               const display::Event &ev) {
  MSG m{hwnd, msg, wParam, lParam, ev.time, S().cursorPos};
  S().posted.push_back(m);
}

// The enabled popup a click on a disabled window brings forward.
HWND EnabledOwnedPopup(HWND top) {
  for (HWND h : S().topLevels) {
    Window *t = W(h);
    if (t && t->owner == top && (t->style & WS_VISIBLE)) {
      if (!(t->style & WS_DISABLED))
        return h;
      if (HWND deeper = EnabledOwnedPopup(h))
        return deeper;
    }
  }
  return 0;
}

void AppActivation(bool active);

void MouseInput(const display::Event &ev) {
  State &s                = S();
  s.cursorPos             = POINT{int16_t(ev.x), int16_t(ev.y)};
  static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  int button              = std::clamp(ev.button, 0, 2);
  bool down               = ev.type == display::EventType::MouseDown;
  bool up                 = ev.type == display::EventType::MouseUp;
  if (down || up)
    UpdateKeyState(vks[button], down);
  if (down)
    g_menuKeyDown = g_menuKeyUp = 0; // Alt+click is no menu key

  static const UINT clientDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                     WM_MBUTTONDOWN};
  UINT code                       = WM_MOUSEMOVE;
  if (down)
    code = clientDown[button];
  if (up)
    code = clientDown[button] + 1;

  HWND target;
  int hit = HTCLIENT;
  if (s.capture && W(s.capture))
    target = s.capture;
  else
    target = WindowAt(ev.x, ev.y, &hit);
  if (!target || !W(target))
    return;
  Window *top = TopOf(W(target));
  if (!top)
    return;
  if (!s.capture && (top->style & WS_DISABLED)) {
    // A modal box's owner: a click brings the box forward instead.
    if (down)
      if (HWND pop = EnabledOwnedPopup(top->hwnd))
        SetActiveWindow(pop);
    if (!down && !up)
      SetCursor(LoadCursor(0, IDC_ARROW));
    return;
  }
  if (hit == HTERROR || hit == HTNOWHERE) {
    if (down)
      MessageBeep(0);
    return;
  }
  HWND topH = top->hwnd;
  // A click into our active window while another program has the
  // activation takes it back, as a click into any other of ours does.
  if (down && !s.capture && (topH != s.active || s.appInactive)) {
    if (topH == s.active)
      AppActivation(true);
    LRESULT r = Send(target, WM_MOUSEACTIVATE, topH, MAKELPARAM(hit, code));
    if (r != MA_NOACTIVATE && W(topH)) {
      s.clickActivate = true;
      SetActiveWindow(topH);
      s.clickActivate = false;
    }
    if (r == MA_ACTIVATEANDEAT || !W(target))
      return;
  }
  if (!s.capture) {
    Send(target, WM_SETCURSOR, target, MAKELPARAM(hit, code));
    if (!W(target))
      return;
  }
  Window *w   = W(target);
  bool client = hit == HTCLIENT;
  UINT msg    = code;
  if (down) {
    bool dbl = button == s.lastDownButton && target == s.lastDownHwnd &&
               ev.time - s.lastDownTime <= DWORD(kDoubleClickMs) &&
               std::abs(ev.x - s.lastDownX) <= 2 &&
               std::abs(ev.y - s.lastDownY) <= 2 &&
               (!client || (w->cls->wc.style & CS_DBLCLKS));
    if (dbl) {
      msg              = code + 2; // WM_xBUTTONDBLCLK
      s.lastDownButton = -1;
    } else {
      s.lastDownButton = button;
      s.lastDownHwnd   = target;
      s.lastDownTime   = ev.time;
      s.lastDownX      = ev.x;
      s.lastDownY      = ev.y;
    }
  }
  if (client) {
    IRect c = ClientOnScreen(w);
    PostInput(target, msg, MouseKeys(),
              MAKELPARAM(int16_t(ev.x - c.left), int16_t(ev.y - c.top)), ev);
  } else {
    if (button == 2 && (down || up))
      return; // no such non-client message
    UINT nc = WM_NCMOUSEMOVE;
    if (msg != WM_MOUSEMOVE)
      nc = WM_NCLBUTTONDOWN + (msg - WM_LBUTTONDOWN);
    PostInput(target, nc, WPARAM(hit), MAKELPARAM(ev.x, ev.y), ev);
  }
}

HWND KeyTarget(bool *noFocus) {
  State &s = S();
  HWND t   = s.focus && W(s.focus) ? s.focus : 0;
  *noFocus = t == 0;
  if (!t)
    t = s.active && W(s.active) ? s.active : 0;
  if (!t)
    return 0;
  Window *w   = W(t);
  Window *top = TopOf(w);
  if ((w->style & WS_DISABLED) || !top || (top->style & WS_DISABLED))
    return 0;
  return t;
}

// Where keyboard input goes now (0: nowhere), whether Alt is down, and
// whether it comes as a system message: Alt without Ctrl, or no window
// has the focus.
HWND KeyboardTarget(bool *alt, bool *sys) {
  State &s  = S();
  *alt      = s.keys[VK_MENU] & 0x80;
  bool ctrl = s.keys[VK_CONTROL] & 0x80;
  bool noFocus;
  HWND t = KeyTarget(&noFocus);
  *sys   = (*alt && !ctrl) || noFocus;
  return t;
}

void KeyInput(const display::Event &ev) {
  State &s        = S();
  bool down       = ev.type == display::EventType::KeyDown;
  int vk          = ev.vk & 0xFF;
  bool was        = s.keys[vk] & 0x80;
  bool altWasDown = s.keys[VK_MENU] & 0x80;
  UpdateKeyState(vk, down);
  if (down && !was) {
    bool menuKey  = vk == VK_MENU || (vk == VK_F10 && !altWasDown);
    g_menuKeyDown = menuKey ? vk : 0;
    g_menuKeyUp   = 0;
  } else if (!down && vk == g_menuKeyDown) {
    g_menuKeyUp   = vk;
    g_menuKeyDown = 0;
  }
  bool alt, sys;
  HWND t = KeyboardTarget(&alt, &sys);
  if (!t)
    return;
  sys       = sys || vk == VK_F10 || vk == VK_MENU;
  LPARAM lp = 1;
  if (alt)
    lp |= KF_ALTDOWN_LPARAM;
  if (down ? was : true)
    lp |= 0x40000000L;
  if (!down)
    lp |= LPARAM(0x80000000UL);
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN)
                  : (sys ? WM_SYSKEYUP : WM_KEYUP);
  PostInput(t, msg, WPARAM(vk), lp, ev);
}

void CharInput(const display::Event &ev) {
  if (ev.ch == 0 || ev.ch > 0xFFFF)
    return;
  bool alt, sys;
  HWND t = KeyboardTarget(&alt, &sys);
  if (!t)
    return;
  PostInput(t, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ev.ch),
            1 | (alt ? KF_ALTDOWN_LPARAM : 0), ev);
}

// The wheel turns what is under the pointer, whatever has the focus, as
// every desktop of today does: the window there gets it (DefWindowProc
// passes it up to the parent that scrolls). A held capture (a list
// dropped down) takes it wherever the pointer is; a disabled window and
// the bare desktop take none.
void WheelInput(const display::Event &ev) {
  State &s    = S();
  s.cursorPos = POINT{int16_t(ev.x), int16_t(ev.y)};
  int hit     = HTCLIENT;
  HWND t = s.capture && W(s.capture) ? s.capture : WindowAt(ev.x, ev.y, &hit);
  Window *w = t ? W(t) : nullptr;
  if (!w)
    return;
  Window *top = TopOf(w);
  if (!top ||
      (!s.capture && ((w->style & WS_DISABLED) || (top->style & WS_DISABLED) ||
                      hit == HTNOWHERE || hit == HTERROR)))
    return;
  PostInput(t, WM_MOUSEWHEEL, WPARAM(int16_t(ev.delta)), MAKELPARAM(ev.x, ev.y),
            ev);
}

// Another program took the activation (or gave it back): every window
// hears WM_ACTIVATEAPP and the active one's caption is drawn inactive
// (or active again), as 3.1 did when the user switched programs. Our
// active window stays the one that comes back.
void AppActivation(bool active) {
  State &s = S();
  if (s.appInactive == !active)
    return;
  s.appInactive          = !active;
  std::vector<HWND> tops = s.topLevels;
  for (HWND h : tops)
    if (W(h))
      Send(h, WM_ACTIVATEAPP, active, 0);
  if (s.active && W(s.active))
    Send(s.active, WM_NCACTIVATE, active, 0);
}

void ProcessInput(const display::Event &ev) {
  State &s  = S();
  using T   = display::EventType;
  HWND hwnd = HWND(ev.window); // the top-level window of window events
  switch (ev.type) {
  case T::MouseMove:
  case T::MouseDown:
  case T::MouseUp:
    MouseInput(ev);
    break;
  case T::Wheel:
    WheelInput(ev);
    break;
  case T::KeyDown:
  case T::KeyUp:
    KeyInput(ev);
    break;
  case T::Char:
    CharInput(ev);
    break;
  case T::Close:
    // As in Windows, no SC_CLOSE for a disabled window: a main window under
    // a modal box must outlive the box that runs on its behalf.
    if (Window *w = W(hwnd); w && !(w->style & WS_DISABLED))
      Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    break;
  case T::Deactivate:
    // Another program was activated: an open drop-down list or menu
    // closes, as 3.1 closed them when it switched applications.
    if (HWND cap = GetCapture()) {
      Send(cap, WM_CANCELMODE, 0, 0);
      if (W(cap))
        Post(cap, WM_NULL, 0, 0); // wakes the loop that tracks it
    }
    // An Alt held when the focus went (Alt+Tab) is no menu key here.
    g_menuKeyDown = g_menuKeyUp = 0;
    AppActivation(false);
    break;
  case T::Activate:
    AppActivation(true);
    if (Window *w = W(hwnd)) {
      if (w->style & WS_DISABLED) {
        if (HWND pop = EnabledOwnedPopup(hwnd))
          SetActiveWindow(pop);
      } else if (s.active != hwnd)
        SetActiveWindow(hwnd);
    }
    break;
  // An owned window goes and comes back with its owner, which the window
  // manager minimizes as one: only the owner becomes an icon.
  case T::Minimized:
    if (Window *w = W(hwnd); w && !w->iconic && !w->owner)
      Post(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    break;
  case T::Restored:
    if (Window *w = W(hwnd); w && w->iconic && !w->owner)
      Post(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    break;
  case T::Expose:
    if (Window *w = W(hwnd))
      MarkDirty(w, {0, 0, w->surface.width, w->surface.height});
    break;
  case T::DropFiles: {
    bool taken =
        hooks::dropFiles && hooks::dropFiles(hwnd, ev.x, ev.y, ev.files);
    if (ev.drop && s.backend && s.backend->finishDrop)
      s.backend->finishDrop(ev.drop, taken);
    break;
  }
  // The display cannot say when it goes (a page is closed without notice):
  // what the windows keep is saved under the same rule, and the program
  // goes on.
  case T::EndSession:
    TellEndSession();
    break;
  }
}

// Moves whatever the display has for us into the input queue.
bool PollBackend() {
  State &s = S();
  if (!s.started || !s.backend->nextEvent)
    return false;
  bool any = false;
  display::Event ev;
  while (s.backend->nextEvent(&ev, 0, g_wakePipe[0])) {
    s.input.push_back(ev);
    any = true;
  }
  return any;
}

void DrainWakePipe() {
  if (g_wakePipe[0] < 0)
    return;
  char buf[64];
  while (read(g_wakePipe[0], buf, sizeof buf) > 0) {
  }
}

// The first window, parents before children, that needs painting.
Window *FindPaint(Window *w, HWND filter) {
  if (!(w->style & WS_VISIBLE) || (IsTop(w) && w->iconic))
    return nullptr;
  bool wanted = !filter || w->hwnd == filter || IsChild(filter, w->hwnd);
  if (wanted && (w->ncDirty || !w->update.Empty()))
    return w;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (Window *k = W(*it))
      if (Window *p = FindPaint(k, filter))
        return p;
  return nullptr;
}

bool NextTimer(HWND filter, DWORD now, MSG *msg, bool remove) {
  State &s   = S();
  Timer *due = nullptr;
  for (Timer &t : s.timers) {
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd))
      continue;
    if (int32_t(now - t.due) >= 0 && (!due || int32_t(t.due - due->due) < 0))
      due = &t;
  }
  if (!due)
    return false;
  *msg = MSG{due->hwnd,         WM_TIMER, WPARAM(due->id),
             LPARAM(due->proc), now,      s.cursorPos};
  if (remove)
    due->due = now + std::max<UINT>(due->interval, 1);
  return true;
}

int MsUntilNextTimer() {
  State &s  = S();
  DWORD now = GetTickCount();
  long best = -1;
  for (const Timer &t : s.timers) {
    long d = std::max<long>(0, long(int32_t(t.due - now)));
    if (best < 0 || d < best)
      best = d;
  }
  return int(best);
}

// One pass of GetMessage / PeekMessage.
bool Retrieve(LPMSG lpMsg, HWND hwnd, UINT min, UINT max, bool remove,
              bool mayWait) {
  State &s = S();
  for (;;) {
    if (g_endSession)
      EndSession();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      if (!Match(*it, hwnd, min, max))
        continue;
      *lpMsg = *it;
      if (remove)
        s.posted.erase(it);
      s.msgTime   = lpMsg->time;
      s.msgPos    = lpMsg->pt;
      g_idleCalls = 0;
      return true;
    }
    if (s.quitPending) {
      *lpMsg =
          MSG{0, WM_QUIT, WPARAM(s.quitCode), 0, GetTickCount(), s.cursorPos};
      if (remove)
        s.quitPending = false;
      return true;
    }
    if (!s.input.empty()) {
      display::Event ev = s.input.front();
      s.input.pop_front();
      ProcessInput(ev);
      continue;
    }
    if (PollBackend())
      continue;
    if (InRange(WM_PAINT, min, max)) {
      Window *p = nullptr;
      for (HWND t : s.topLevels)
        if (Window *tw = W(t))
          if ((p = FindPaint(tw, hwnd)))
            break;
      if (p) {
        if (p->update.Empty()) {
          p->ncDirty = false;
          Send(p->hwnd, WM_NCPAINT, 1, 0);
          continue;
        }
        *lpMsg      = MSG{p->hwnd, WM_PAINT, 0, 0, GetTickCount(), s.cursorPos};
        g_idleCalls = 0;
        return true;
      }
    }
    if (InRange(WM_TIMER, min, max) &&
        NextTimer(hwnd, GetTickCount(), lpMsg, remove)) {
      g_idleCalls = 0;
      return true;
    }
    if (!mayWait)
      return false;
    WaitForWork();
  }
}

} // namespace

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window *w = W(hwnd);
  if (!w || !w->proc)
    return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

bool TakeMenuKeyUp(int vk) {
  bool alone  = vk && g_menuKeyUp == vk;
  g_menuKeyUp = 0;
  return alone;
}

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State &s = S();
  s.posted.push_back(
      MSG{hwnd, msg, wParam, lParam, GetTickCount(), s.cursorPos});
}

void PushInput(const display::Event &ev) {
  S().input.push_back(ev);
}

void WaitForWork() {
  State &s = S();
  PresentAll();
  // Where the caret is now, once before each wait: the focus, the caret,
  // the control's style and its window's place all settle by then.
  TellTextInput();
  if (g_endSession)
    return;
  if (g_idleHook) {
    if (++g_idleCalls > kMaxIdleCalls) {
      fprintf(stderr,
              "win16: the idle hook was called %ld times in a row without a "
              "message to deliver; the test never ends its loop\n",
              kMaxIdleCalls);
      abort();
    }
    g_idleHook(g_idleData);
    return;
  }
  if (!s.started || !s.backend->nextEvent) {
    // Nothing can ever arrive: wait only for timers.
    int ms = MsUntilNextTimer();
    if (ms < 0)
      ms = 1000;
    usleep(useconds_t(std::min(ms, 1000)) * 1000);
    return;
  }
  // Without the wake pipe (no file descriptors were left for it) a signal
  // cannot cut the wait short: it is cut into slices, and the loops that
  // call this look at the end flag between them.
  int ms = MsUntilNextTimer();
  if (g_wakePipe[0] < 0 && (ms < 0 || ms > kSliceMs))
    ms = kSliceMs;
  display::Event ev;
  if (s.backend->nextEvent(&ev, ms, g_wakePipe[0]))
    s.input.push_back(ev);
  DrainWakePipe();
}

void RemoveWindowMessages(HWND hwnd) {
  auto &q = S().posted;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [hwnd](const MSG &m) { return m.hwnd == hwnd; }),
          q.end());
}

bool PeekInputDown(int button, int x, int y) {
  auto &q  = S().input;
  using T  = display::EventType;
  size_t i = 0;
  while (i < q.size() && q[i].type == T::MouseMove)
    ++i;
  if (i >= q.size() || q[i].type != T::MouseDown || q[i].button != button ||
      std::abs(q[i].x - x) > 2 || std::abs(q[i].y - y) > 2)
    return false;
  size_t end = i + 1;
  while (end < q.size() && q[end].type == T::MouseMove)
    ++end;
  if (end < q.size() && q[end].type == T::MouseUp)
    ++end;
  q.erase(q.begin() + long(i), q.begin() + long(end));
  return true;
}

bool AwaitInputDown(int button, int x, int y, int ms) {
  State &s = S();
  using T  = display::EventType;
  // Input queued ahead (a test's) is all there already.
  if (s.started && s.backend->nextEvent && !s.backend->queuedInput) {
    DWORD start = GetTickCount();
    for (;;) {
      PollBackend();
      bool other = false;
      for (const display::Event &e : s.input)
        if (e.type != T::MouseMove) {
          other = true;
          break;
        }
      int left = ms - int(GetTickCount() - start);
      if (other || left <= 0 || g_endSession)
        break;
      TellTextInput();
      display::Event ev;
      if (s.backend->nextEvent(&ev, std::min(left, 50), g_wakePipe[0]))
        s.input.push_back(ev);
      DrainWakePipe();
    }
  }
  return PeekInputDown(button, x, y);
}

bool ProcessOneInput() {
  State &s = S();
  if (s.input.empty())
    PollBackend();
  if (s.input.empty())
    return false;
  display::Event ev = s.input.front();
  s.input.pop_front();
  ProcessInput(ev);
  return true;
}

void WaitButtonUp(HWND hwnd) {
  while ((GetKeyState(VK_LBUTTON) & 0x8000) && W(hwnd)) {
    if (g_endSession)
      EndSession();
    if (!ProcessOneInput())
      WaitForWork();
  }
}

#ifdef _WIN32
// Ctrl+C, Ctrl+Break and the console's closing end the session as the
// end signals do elsewhere. With no wake pipe the loop waits in slices.
void OnEndRequest() {
  OnEndSignal(0);
}

// The system's WM_ENDSESSION: the process may go once it is answered, so
// the windows are told now, inside it, not at the loop's next turn.
void OnEndNow() {
  EndSession();
}

void InstallSignalHandlers() {
  winsys::WatchEndRequests(OnEndRequest, OnEndNow);
}
#else
void InstallSignalHandlers() {
  if (g_wakePipe[0] < 0 && pipe(g_wakePipe) == 0) {
    for (int fd : g_wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  // Ctrl+C in the terminal ends the session like a shutdown, saving the
  // settings, rather than killing the program outright. A hang-up or an
  // interrupt that was ignored when the program started (nohup, or a
  // background job of a script) stays ignored, as for any Unix program.
  for (int sig : {SIGHUP, SIGINT}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
  }
}
#endif

} // namespace win16::user

using namespace win16;
using namespace win16::user;

BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin,
                UINT wMsgFilterMax) {
  MSG dummy;
  if (!lpMsg)
    lpMsg = &dummy;
  Retrieve(lpMsg, hwnd, wMsgFilterMin, wMsgFilterMax, true, true);
  return lpMsg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                 UINT wRemoveMsg) {
  MSG dummy;
  if (!lpMsg)
    lpMsg = &dummy;
  return Retrieve(lpMsg, hwnd, wMsgFilterMin, wMsgFilterMax,
                  wRemoveMsg & PM_REMOVE, false);
}

// Characters already come from the display as WM_CHAR right behind their
// key, so there is nothing left to translate.
BOOL TranslateMessage(const MSG *lpMsg) {
  return lpMsg &&
         (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessage(const MSG *lpMsg) {
  if (!lpMsg)
    return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !W(hwnd))
    return FALSE;
  Post(hwnd, msg, wParam, lParam);
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Send(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROCPTR lpPrevWndFunc, HWND hwnd, UINT msg,
                       WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hwnd, msg, wParam, lParam) : 0;
}

void PostQuitMessage(int nExitCode) {
  S().quitPending = true;
  S().quitCode    = nExitCode;
}

BOOL WaitMessage(void) {
  State &s = S();
  if (!s.posted.empty() || !s.input.empty() || s.quitPending)
    return TRUE;
  MSG m;
  if (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE))
    return TRUE;
  WaitForWork();
  return TRUE;
}

BOOL InSendMessage(void) {
  return FALSE;
}

DWORD GetMessagePos(void) {
  return DWORD(MAKELONG(S().msgPos.x, S().msgPos.y));
}

LONG GetMessageTime(void) {
  return LONG(S().msgTime);
}

UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc) {
  State &s = S();
  if (hwnd && !W(hwnd))
    return 0;
  if (!hwnd) {
    // A timer without a window gets an ID of its own.
    static UINT nextId = 1;
    idTimer            = nextId++;
    if (nextId == 0)
      nextId = 1;
  }
  for (Timer &t : s.timers)
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.interval = uTimeout;
      t.proc     = tmprc;
      t.due      = GetTickCount() + uTimeout;
      return hwnd ? std::max<UINT>(idTimer, 1) : idTimer;
    }
  s.timers.push_back(
      Timer{hwnd, idTimer, uTimeout, tmprc, GetTickCount() + uTimeout});
  return hwnd ? std::max<UINT>(idTimer, 1) : idTimer;
}

BOOL KillTimer(HWND hwnd, UINT idTimer) {
  auto &v    = S().timers;
  auto it    = std::remove_if(v.begin(), v.end(), [&](const Timer &t) {
    return t.hwnd == hwnd && t.id == idTimer;
  });
  bool found = it != v.end();
  v.erase(it, v.end());
  // A WM_TIMER already waiting in the queue goes too.
  auto &q = S().posted;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG &m) {
                           return m.message == WM_TIMER && m.hwnd == hwnd &&
                                  m.wParam == idTimer;
                         }),
          q.end());
  return found;
}

void MessageBeep(UINT) {}

void TestSetIdleHook(TESTIDLEHOOK lpfnHook, void *lpData) {
  g_idleHook  = lpfnHook;
  g_idleData  = lpData;
  g_idleCalls = 0;
}

void TestPumpMessages(void) {
  MSG m;
  for (long n = 0; n < 1000000; ++n) {
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      PresentAll();
      return;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam)); // left for the loop that ends on it
      PresentAll();
      return;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  fprintf(stderr, "win16: TestPumpMessages: the queue never empties\n");
}
