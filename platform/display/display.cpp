// display.cpp - the list of display backends and what they share.
#include "display.h"

namespace win16::display {

const Backend *const kBackends[] = {&kSdlBackend, &kHeadlessBackend, nullptr};

const Backend *FindBackend(const std::string &name) {
  for (const Backend *const *b = kBackends; *b; ++b)
    if (name == (*b)->name)
      return *b;
  return nullptr;
}

uint32_t CharForKey(int vk, bool shift, bool ctrl, bool alt) {
  if (vk >= 'A' && vk <= 'Z') {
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

} // namespace win16::display
