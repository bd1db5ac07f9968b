// display.cpp - what the display backends share: the scale, the keys'
// characters, a drop's question.
#include "display/display.h"
#include "hooks.h"
#include "utf8.h"

#include <cstdint>
#include <cstdlib>

namespace win16::display {

// Holds the scale shared by the display backends, turns virtual keys into characters, asks the
// drop hook and steps through UTF-8 text. SetScale clamps its number to 1 to 4, so code that
// divides by Scale() never meets zero.
const char kNoDisplay[] = "no display: set DISPLAY, or WIN16_DISPLAY=headless";

namespace {
int g_scale      = 1;
bool g_automatic = false;

int ScaleIn(const char *var) {
  const char *v = getenv(var);
  if (!v || !*v)
    return 0;
  char *end = nullptr;
  long n    = strtol(v, &end, 10);
  // The whole value must be a number in range: "2" gives 2, while "2x", "0" and "5" give 0, which
  // callers read as not set.
  return (*end == 0 && n >= 1 && n <= 4) ? int(n) : 0;
}
} // namespace

int Scale() {
  return g_scale;
}

void SetScale(int n, bool automatic) {
  g_scale     = n < 1 ? 1 : n > 4 ? 4 : n;
  g_automatic = automatic;
}

bool ScaleIsAutomatic() {
  return g_automatic;
}

int ScaleFromEnvironment(bool desktop) {
  if (int n = ScaleIn("WIN16_SCALE"))
    return n;
  return desktop ? ScaleIn("GDK_SCALE") : 0;
}

bool DropWouldBeTaken(WindowId window, int x, int y) {
  return hooks::wouldTakeDrop && hooks::wouldTakeDrop(window, x, y);
}

uint32_t CharForKey(int vk, bool shift, bool ctrl, bool alt) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+C gives 3. With Alt held too, the key falls through to its plain letter.
    if (ctrl && !alt)
      return uint32_t(vk - 'A' + 1);
    return uint32_t(shift ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl)
      return 0;
    static const char shifted[] = ")!@#$%^&*(";
    return uint32_t(shift ? shifted[vk - '0'] : vk);
  }
  switch (vk) {
  case VK_SPACE:
    return ' ';
  case VK_RETURN:
    return '\r';
  case VK_ESCAPE:
    return 0x1B;
  case VK_BACK:
    return 8;
  case VK_TAB:
    return ctrl ? 0 : '\t';
  }
  return 0;
}

uint32_t CharForKeyPress(int vk, bool shift, bool ctrl, bool alt) {
  bool printable =
      (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE;
  // Text input brings these characters itself, so returning them here as well would enter them
  // twice.
  return printable && !ctrl && !alt ? 0 : CharForKey(vk, shift, ctrl, alt);
}

bool NextUtf8Char(const unsigned char **p, uint32_t *cp) {
  // The string ends in a NUL, which no sequence reads past.
  utf8::Sequence s = utf8::Read(*p, SIZE_MAX);
  *p += s.read;
  // On failure *cp keeps its old value, though *p has already moved.
  if (s.Complete())
    *cp = s.value;
  return s.Complete();
}

} // namespace win16::display
