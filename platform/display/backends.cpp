// backends.cpp - the list of display backends and the choice of one:
// WIN16_DISPLAY read by the list, else the first backend available here.
// Above the backends, as it names each of them.
#include "display/display.h"

#include <cstdlib>
#include <string>

namespace win16::display {

#ifdef __EMSCRIPTEN__
// Holds the backends in order of preference and picks, parses and starts one. ChooseDisplay
// follows WIN16_DISPLAY if it is set and not empty, otherwise it takes the first entry that
// reports itself available. StartBackend then starts the chosen one and words its failure. The
// loops stop at the null entry, which must stay last.
const Backend *const kBackends[] = {&kCanvasBackend, &kHeadlessBackend,
                                    nullptr};
#else
const Backend *const kBackends[] = {&kSdlBackend, &kHeadlessBackend, nullptr};
#endif

const Backend *FindBackend(const std::string &name) {
  for (const Backend *const *b = kBackends; *b; ++b)
    if (name == (*b)->name)
      return *b;
  return nullptr;
}

bool ParseDisplay(const std::string &v, std::string *name, int *cx, int *cy,
                  bool *pal) {
  *pal = false;
  // The options go on as a C string, which an embedded null would cut short unnoticed.
  if (v.find('\0') != std::string::npos)
    return false;
  // For "headless:800x600" c is 8, the name "headless" and the options "800x600". A colon with
  // nothing after it is refused.
  size_t c         = v.find(':');
  *name            = v.substr(0, c);
  const Backend *b = FindBackend(*name);
  if (!b)
    return false;
  if (c == std::string::npos)
    return true;
  std::string options = v.substr(c + 1);
  return !options.empty() && b->parseOptions &&
         b->parseOptions(options.c_str(), cx, cy, pal);
}

bool ChooseDisplay(std::string *name, int *cx, int *cy, bool *pal,
                   std::string *error) {
  const char *env = getenv("WIN16_DISPLAY");
  if (env && *env) {
    if (ParseDisplay(env, name, cx, cy, pal))
      return true;
    // A bad setting is an error and does not fall back to another backend.
    if (error)
      *error = std::string("WIN16_DISPLAY=") + env +
               " is not a display: use sdl, sdl:x8, headless, headless:WxH or "
               "headless:WxHx8";
    return false;
  }
  for (const Backend *const *b = kBackends; *b; ++b)
    if ((*b)->available && (*b)->available()) {
      *name = (*b)->name;
      return true;
    }
  if (error)
    *error = kNoDisplay;
  return false;
}

bool StartBackend(const Backend *b, int cx, int cy, std::string *error) {
  std::string why;
  if (b->start(cx, cy, &why))
    return true;
  // rfind with position 0 tests for a prefix. Such messages stand alone; others get the backend's
  // name in front, as in "sdl display: ...".
  bool whole =
      why == kNoDisplay || (b->wholeError && why.rfind(b->wholeError, 0) == 0);
  if (error)
    *error = whole ? why : std::string(b->name) + " display: " + why;
  return false;
}

} // namespace win16::display
