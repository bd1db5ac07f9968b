// sdlevents.cpp - the SDL display's input: SDL's events made into ours,
// one handler for each family (window, mouse, keys, text), and the wait
// for them.
#include "display/sdlpriv.h"

#include <algorithm>
#include <deque>

namespace win16::display::sdl {
namespace {

// Set by a window's gaining the X focus: SDL then reports, in the same
// moment, the modifier keys the server holds as pressed. Those presses are
// older than the focus (an Alt+Space that opened a menu, while the focus
// bounced through the menu's new window) and would end the menu as a fresh Alt
// would; a window that gains the focus gets no key-down for keys already held.
bool g_focusJustGained = false;
Uint32 g_focusGainedAt = 0;
int g_buttonsDown      = 0;

std::deque<Event> g_pending; // one SDL event can make two of ours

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
    if (FocusLeftProgram()) {
      ev.type = EventType::Deactivate;
      Queue(ev);
    }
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

void TranslateMotion(const SDL_Event &e) {
  Event ev;
  int gx, gy;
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
}

void TranslateButton(const SDL_Event &e) {
  int b = e.button.button == SDL_BUTTON_LEFT     ? 0
          : e.button.button == SDL_BUTTON_RIGHT  ? 1
          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                 : -1;
  if (b < 0)
    return;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  g_buttonsDown += down ? 1 : -1;
  if (g_buttonsDown < 0)
    g_buttonsDown = 0;
  // Keep reporting the mouse while a button is held outside the window.
  SDL_CaptureMouse(g_buttonsDown > 0 ? SDL_TRUE : SDL_FALSE);
  if (g_buttonsDown == 0)
    ButtonsReleased();
  Event ev;
  MousePos(&ev.x, &ev.y);
  ev.type   = down ? EventType::MouseDown : EventType::MouseUp;
  ev.button = b;
  Queue(ev);
}

void TranslateWheel(const SDL_Event &e) {
  Event ev;
  MousePos(&ev.x, &ev.y);
  ev.type = EventType::Wheel;
  ev.delta =
      e.wheel.y * 120 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
  if (ev.delta)
    Queue(ev);
}

void TranslateKey(const SDL_Event &e) {
  int vk = VkFromKey(e.key.keysym.sym);
  if (!vk)
    return;
  bool down = e.type == SDL_KEYDOWN;
  Event ev;
  ev.type = down ? EventType::KeyDown : EventType::KeyUp;
  ev.vk   = vk;
  Queue(ev);
  if (!down)
    return;
  Uint16 mod = e.key.keysym.mod;
  if (uint32_t ch = CharForKeyPress(vk, mod & KMOD_SHIFT, mod & KMOD_CTRL,
                                    mod & KMOD_ALT)) {
    Event c;
    c.type = EventType::Char;
    c.vk   = vk;
    c.ch   = ch;
    Queue(c);
  }
}

void TranslateText(const SDL_Event &e) {
  if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT))
    return;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(e.text.text);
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
}

void Translate(const SDL_Event &e) {
  bool afterFocus   = g_focusJustGained;
  g_focusJustGained = false;
  if (e.type == SDL_KEYDOWN && afterFocus && IsModifier(e.key.keysym.sym) &&
      e.key.timestamp - g_focusGainedAt <= 1) {
    g_focusJustGained = true; // several held modifiers come in a row
    return;
  }
  if (TranslateSystem(e))
    return;
  switch (e.type) {
  case SDL_MOUSEMOTION:
    TranslateMotion(e);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    TranslateButton(e);
    break;
  case SDL_MOUSEWHEEL:
    TranslateWheel(e);
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    TranslateKey(e);
    break;
  case SDL_TEXTINPUT:
    TranslateText(e);
    break;
  case SDL_WINDOWEVENT:
    TranslateWindowEvent(e);
    break;
  }
}

} // namespace

void Queue(Event e) {
  e.time = SDL_GetTicks();
  g_pending.push_back(std::move(e));
}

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

bool NextEvent(Event *event, int timeoutMs, int wakeFd) {
  Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Event e;
    while (g_pending.empty() && SDL_PollEvent(&e))
      Translate(e);
    PumpSystem();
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
    if (WaitSlice(std::max(slice, 1), wakeFd))
      return false;
    SDL_PumpEvents();
  }
}

} // namespace win16::display::sdl
