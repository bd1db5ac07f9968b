// headless.cpp - the headless display: a screen in memory.
//
// Its native windows live on a MemoryScreen, composed when a test reads
// the screen back; input comes from the test injectors, queued before
// the program reads it. No window manager runs, so a minimized window is
// an icon USER draws. The only thing that can wake a waiting loop is a
// signal (through wakeFd) or a timer. Its size is in device pixels;
// WIN16_SCALE sets how many of them a logical pixel takes, as on a real
// display.
#include "display/display.h"
#include "display/memscreen.h"
#include "win16test.h"

#ifdef _WIN32
#include <chrono>
#include <thread>
#else
#include <poll.h>
#endif

namespace win16::display {
namespace {

int g_cx = 640, g_cy = 480;
std::string g_cursor; // the name of the cursor shown, "" for none
MemoryScreen g_screen;

void SizeScreen(int cx, int cy) {
  g_cx = cx;
  g_cy = cy;
  g_screen.SetSize(cx / Scale(), cy / Scale());
}

bool Start(int cx, int cy, std::string *) {
  int n = ScaleFromEnvironment(false);
  SetScale(n ? n : 1);
  SizeScreen(cx > 0 ? cx : 640, cy > 0 ? cy : 480);
  return true;
}

void Stop() {}

void ScreenSize(int *cx, int *cy) {
  *cx = g_cx;
  *cy = g_cy;
}

bool NextEvent(Event *, int timeoutMs, int wakeFd) {
  if (timeoutMs == 0)
    return false;
#ifdef _WIN32
  // No wake descriptor on Windows: USER waits in short slices there.
  (void)wakeFd;
  if (timeoutMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
#else
  pollfd p{wakeFd, POLLIN, 0};
  poll(&p, wakeFd >= 0 ? 1 : 0, timeoutMs);
#endif
  return false;
}

void SetCursorShape(const IconObject *c) {
  g_cursor = c ? c->name : std::string();
}

// A decimal number of 1 to 5 digits at *p, moved past it; -1 for none.
int Number(const char **p) {
  int n = 0, digits = 0;
  while (**p >= '0' && **p <= '9' && digits < 5) {
    n = n * 10 + (**p - '0');
    ++*p, ++digits;
  }
  return digits && !(**p >= '0' && **p <= '9') ? n : -1;
}

// Exactly WxH, WxHx8 or WxHx24 (sizes 64 to 8192): digits and the x's,
// nothing else.
bool ParseOptions(const char *p, int *cx, int *cy, bool *pal) {
  int w = Number(&p);
  if (w < 0 || *p++ != 'x')
    return false;
  int h = Number(&p);
  if (h < 0)
    return false;
  if (*p == 'x') {
    ++p;
    int bits = Number(&p);
    if (bits != 8 && bits != 24)
      return false;
    *pal = bits == 8;
  }
  if (*p != 0 || w < 64 || h < 64 || w > 8192 || h > 8192)
    return false;
  *cx = w;
  *cy = h;
  return true;
}

Backend MakeHeadless() {
  Backend b;
  b.name            = "headless";
  b.noWindowManager = true;
  b.queuedInput     = true;
  b.parseOptions    = ParseOptions;
  b.start           = Start;
  b.stop            = Stop;
  b.screenSize      = ScreenSize;
  b.setScreenSize   = SizeScreen;
  b.nextEvent       = NextEvent;
  b.setCursor       = SetCursorShape;
  UseMemoryScreen<g_screen>(b);
  return b;
}

} // namespace

const Backend kHeadlessBackend = MakeHeadless();

} // namespace win16::display

LPCSTR TestGetScreenCursor(void) {
  return win16::display::g_cursor.c_str();
}
