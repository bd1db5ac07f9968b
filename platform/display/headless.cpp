// headless.cpp - the headless display: a screen in memory.
//
// USER composes the visible windows onto the screen when a test reads it
// back; input comes from the test injectors. The only thing that can
// wake a waiting loop is a signal (through wakeFd) or a timer. Its size
// is in device pixels; WIN16_SCALE sets how many of them a logical pixel
// takes, as on a real display.
#include "display.h"
#include "win16test.h"

#include <poll.h>

namespace win16::display {
namespace {

int g_cx = 640, g_cy = 480;
std::string g_cursor; // the name of the cursor shown, "" for none

bool Start(int cx, int cy, std::string *) {
  g_cx  = cx > 0 ? cx : 640;
  g_cy  = cy > 0 ? cy : 480;
  int n = ScaleFromEnvironment(false);
  SetScale(n ? n : 1);
  return true;
}

void Stop() {}

void ScreenSize(int *cx, int *cy) {
  *cx = g_cx;
  *cy = g_cy;
}

void SetScreenSize(int cx, int cy) {
  g_cx = cx;
  g_cy = cy;
}

bool NextEvent(Event *, int timeoutMs, int wakeFd) {
  if (timeoutMs == 0)
    return false;
  pollfd p{wakeFd, POLLIN, 0};
  poll(&p, wakeFd >= 0 ? 1 : 0, timeoutMs);
  return false;
}

void SetCursorShape(const IconObject *c) {
  g_cursor = c ? c->name : std::string();
}

} // namespace

const Backend kHeadlessBackend = {
    "headless", Start,          Stop,    ScreenSize, SetScreenSize,
    nullptr,    nullptr,        nullptr, nullptr,    nullptr,
    nullptr,    nullptr,        nullptr, nullptr,    nullptr,
    NextEvent,  SetCursorShape, nullptr, nullptr,
};

} // namespace win16::display

LPCSTR TestGetScreenCursor(void) {
  return win16::display::g_cursor.c_str();
}
