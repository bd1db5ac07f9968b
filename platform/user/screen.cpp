// screen.cpp - choosing and starting the display, the screen's size, and
// the test interface of the screen: the headless screen, pixel read-back
// and input injection (which feeds the same queue as the display).
#include "hooks.h"
#include "shell.h"
#include "user.h"
#include "win16test.h"
#include "wnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win16::user {

namespace {

// Parses "headless", "headless:WxH" and "headless:WxHx8" (and "sdl",
// "sdl:x8"); false for anything else.
bool ParseDisplay(const std::string &v, std::string *name, int *cx, int *cy,
                  bool *pal) {
  *pal     = false;
  size_t c = v.find(':');
  *name    = v.substr(0, c);
  if (c == std::string::npos)
    return display::FindBackend(*name) != nullptr;
  std::string rest = v.substr(c + 1);
  if (*name == "sdl") {
    *pal = rest == "x8";
    return *pal;
  }
  if (*name != "headless")
    return false;
  int w = 0, h = 0, bits = 0;
  char tail = 0;
  int n     = sscanf(rest.c_str(), "%dx%dx%d%c", &w, &h, &bits, &tail);
  if (n == 3 && bits == 8)
    *pal = true;
  else if (!(n == 2 || (n == 3 && bits == 24)))
    return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192)
    return false;
  *cx = w;
  *cy = h;
  return true;
}

bool g_shift = false, g_ctrl = false, g_alt = false; // injected modifiers

// Injected positions are device pixels, as a display reports them.
void Inject(display::EventType t, int x, int y, int button = 0, int vk = 0,
            uint32_t ch = 0, int delta = 0) {
  display::Event ev;
  ev.type   = t;
  ev.x      = x / display::Scale();
  ev.y      = y / display::Scale();
  ev.button = button;
  ev.vk     = vk;
  ev.ch     = ch;
  ev.delta  = delta;
  ev.time   = GetTickCount();
  PushInput(ev);
}

} // namespace

bool DisplayStarted() {
  return S().started;
}

bool StartDisplay(std::string *error) {
  State &s = S();
  if (s.started)
    return true;
  std::string name = "headless";
  int cx = s.chosenCx, cy = s.chosenCy;
  bool pal = s.palette256;
  if (!s.headlessChosen) {
    const char *env = getenv("WIN16_DISPLAY");
    if (env && *env) {
      if (!ParseDisplay(env, &name, &cx, &cy, &pal)) {
        if (error)
          *error = std::string("WIN16_DISPLAY=") + env +
                   " is not a display: use sdl, headless, headless:WxH or "
                   "headless:WxHx8";
        return false;
      }
    } else if ((getenv("DISPLAY") && *getenv("DISPLAY")) ||
               (getenv("WAYLAND_DISPLAY") && *getenv("WAYLAND_DISPLAY"))) {
      name = "sdl";
    } else {
      if (error)
        *error = display::kNoDisplay;
      return false;
    }
  }
  const display::Backend *b = display::FindBackend(name);
  if (!b) {
    if (error)
      *error = "no display backend named " + name;
    return false;
  }
  std::string why;
  if (!b->start(cx, cy, &why)) {
    // A display that cannot be reached is no display at all.
    if (error)
      *error = why == display::kNoDisplay ? why : name + " display: " + why;
    return false;
  }
  s.backend    = b;
  s.palette256 = pal;
  s.started    = true;
  SetPaletteDevice(pal);
  InstallSignalHandlers();
  if (b->setClipboardText && b->getClipboardText) {
    hooks::clipboardSetText = b->setClipboardText;
    hooks::clipboardGetText = b->getClipboardText;
  }
  s.screenStale = true;
  SetCursor(LoadCursor(0, IDC_ARROW));
  return true;
}

void EnsureStarted() {
  if (!S().started)
    StartDisplay(nullptr);
}

void PhysicalScreenSize(int *cx, int *cy) {
  State &s = S();
  EnsureStarted();
  if (!s.started) {
    *cx = s.chosenCx;
    *cy = s.chosenCy;
    return;
  }
  s.backend->screenSize(cx, cy);
}

// The logical screen: what the Win16 world measures and places things on.
void ScreenSize(int *cx, int *cy) {
  PhysicalScreenSize(cx, cy);
  *cx /= display::Scale();
  *cy /= display::Scale();
}

bool Headless() {
  return S().started && S().backend == &display::kHeadlessBackend;
}

// A backend without native windows shows the screen USER composes.
bool VirtualScreen() {
  return S().started && !S().backend->createWindow;
}

} // namespace win16::user

// For a backend that shows the composed screen (the page's canvas): the
// screen in logical pixels, composed anew when anything on it changed.
// True when the pixels differ from those of the last call.
bool win16::display::ComposedScreen(const uint32_t **pixels, int *cx, int *cy) {
  using namespace win16::user;
  State &s = S();
  PresentAll();
  int w, h;
  ScreenSize(&w, &h);
  bool changed = s.screenStale || w != s.screenCx || h != s.screenCy ||
                 s.screen.size() != size_t(w) * size_t(h);
  s.screenCx = w;
  s.screenCy = h;
  if (changed)
    ComposeScreen();
  *pixels = s.screen.data();
  *cx     = s.screenCx;
  *cy     = s.screenCy;
  return changed;
}

namespace win16::user {} // namespace win16::user

using namespace win16;
using namespace win16::user;

void TestUseHeadlessScreen(int cx, int cy, int colorMode) {
  State &s = S();
  if (cx <= 0 || cy <= 0)
    cx = 640, cy = 480;
  if (!s.started) {
    s.headlessChosen = true;
    s.chosenCx       = cx;
    s.chosenCy       = cy;
    s.palette256     = colorMode == TEST_PALETTE256;
    StartDisplay(nullptr);
    return;
  }
  if (Headless()) {
    TestSetScreenSize(cx, cy);
    s.palette256 = colorMode == TEST_PALETTE256;
    SetPaletteDevice(s.palette256);
  }
}

DWORD GetScreenPixelSize(void) {
  int cx, cy;
  PhysicalScreenSize(&cx, &cy);
  // A page's desktop is its viewport; the screen it is on may be larger.
  if (S().started && S().backend->realScreenSize)
    S().backend->realScreenSize(&cx, &cy);
  return MAKELONG(WORD(cx), WORD(cy));
}

void TestSetScreenSize(int cx, int cy) {
  State &s = S();
  if (!s.started || !s.backend->setScreenSize || cx <= 0 || cy <= 0)
    return;
  s.backend->setScreenSize(cx, cy);
  ScreenSize(&s.screenCx, &s.screenCy);
  s.screenStale = true;
}

// The headless screen is composed in logical pixels; each is read back as
// Scale() x Scale() device pixels.
DWORD TestGetScreenPixel(int x, int y) {
  State &s = S();
  if (!Headless())
    return 0;
  PresentAll();
  ScreenSize(&s.screenCx, &s.screenCy);
  if (s.screenStale || s.screen.size() != size_t(s.screenCx) * s.screenCy)
    ComposeScreen();
  if (x < 0 || y < 0)
    return 0;
  x /= display::Scale();
  y /= display::Scale();
  if (x >= s.screenCx || y >= s.screenCy)
    return 0;
  return s.screen[size_t(y) * s.screenCx + x];
}

DWORD TestGetClientPixel(HWND hwnd, int x, int y) {
  Window *w = W(hwnd);
  if (!w)
    return 0;
  Window *top = TopOf(w);
  IRect c     = ClientInSurface(w);
  int sx = c.left + x, sy = c.top + y;
  if (x < 0 || y < 0 || sx >= c.right || sy >= c.bottom || sx < 0 || sy < 0 ||
      sx >= top->surface.width || sy >= top->surface.height)
    return 0;
  return top->surface.pixels[size_t(sy) * top->surface.pitch + sx];
}

COLORREF TestPixelToColorRef(DWORD pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

BOOL TestSaveScreen(LPCSTR lpPath) {
  State &s = S();
  if (!Headless() || !lpPath)
    return FALSE;
  TestGetScreenPixel(0, 0); // composes
  int n  = display::Scale();
  int cx = s.screenCx * n, cy = s.screenCy * n;
  uint32_t stride = uint32_t((cx * 3 + 3) & ~3);
  uint32_t image  = stride * uint32_t(cy);
  FILE *f         = fopen(lpPath, "wb");
  if (!f)
    return FALSE;
  auto u16 = [f](uint16_t v) { fputc(v & 0xFF, f), fputc(v >> 8, f); };
  auto u32 = [f](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      fputc((v >> (8 * i)) & 0xFF, f);
  };
  u16(0x4D42);          // bfType "BM"
  u32(54 + image);      // bfSize
  u32(0);               // bfReserved1, bfReserved2
  u32(54);              // bfOffBits
  u32(40);              // biSize
  u32(uint32_t(cx));    // biWidth
  u32(uint32_t(cy));    // biHeight (bottom-up)
  u16(1);               // biPlanes
  u16(24);              // biBitCount
  u32(0);               // biCompression
  u32(image);           // biSizeImage
  u32(3780), u32(3780); // 96 pixels per inch
  u32(0), u32(0);       // biClrUsed, biClrImportant
  std::vector<uint8_t> row(stride, 0);
  for (int y = cy - 1; y >= 0; --y) {
    for (int x = 0; x < cx; ++x) {
      uint32_t p     = s.screen[size_t(y / n) * s.screenCx + x / n];
      row[x * 3]     = uint8_t(p);
      row[x * 3 + 1] = uint8_t(p >> 8);
      row[x * 3 + 2] = uint8_t(p >> 16);
    }
    fwrite(row.data(), 1, stride, f);
  }
  bool ok = !ferror(f);
  return (fclose(f) == 0 && ok) ? TRUE : FALSE;
}

void TestCloseRequest(HWND hwnd) {
  display::Event ev;
  ev.type = display::EventType::Close;
  ev.hwnd = hwnd;
  ev.time = GetTickCount();
  PushInput(ev);
}

void TestMouseMove(int x, int y) {
  Inject(display::EventType::MouseMove, x, y);
}

void TestMouseDown(int button, int x, int y) {
  Inject(display::EventType::MouseDown, x, y, button);
}

void TestMouseUp(int button, int x, int y) {
  Inject(display::EventType::MouseUp, x, y, button);
}

void TestClick(int x, int y) {
  TestMouseDown(0, x, y);
  TestMouseUp(0, x, y);
}

void TestDoubleClick(int x, int y) {
  TestClick(x, y);
  TestClick(x, y);
}

void TestMouseWheel(int x, int y, int delta) {
  Inject(display::EventType::Wheel, x, y, 0, 0, 0, delta);
}

void TestKeyDown(int vk) {
  if (vk == VK_SHIFT)
    g_shift = true;
  if (vk == VK_CONTROL)
    g_ctrl = true;
  if (vk == VK_MENU)
    g_alt = true;
  Inject(display::EventType::KeyDown, 0, 0, 0, vk);
  if (uint32_t ch = display::CharForKey(vk, g_shift, g_ctrl, g_alt))
    Inject(display::EventType::Char, 0, 0, 0, vk, ch);
}

void TestKeyUp(int vk) {
  if (vk == VK_SHIFT)
    g_shift = false;
  if (vk == VK_CONTROL)
    g_ctrl = false;
  if (vk == VK_MENU)
    g_alt = false;
  Inject(display::EventType::KeyUp, 0, 0, 0, vk);
}

void TestKeyPress(int vk) {
  TestKeyDown(vk);
  TestKeyUp(vk);
}

void TestKeyPressWith(int vk, BOOL bShift, BOOL bCtrl, BOOL bAlt) {
  if (bShift)
    TestKeyDown(VK_SHIFT);
  if (bCtrl)
    TestKeyDown(VK_CONTROL);
  if (bAlt)
    TestKeyDown(VK_MENU);
  TestKeyPress(vk);
  if (bAlt)
    TestKeyUp(VK_MENU);
  if (bCtrl)
    TestKeyUp(VK_CONTROL);
  if (bShift)
    TestKeyUp(VK_SHIFT);
}

void TestTypeText(LPCSTR lpUtf8) {
  if (!lpUtf8)
    return;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(lpUtf8);
  while (*p) {
    uint32_t cp;
    if (!display::NextUtf8Char(&p, &cp))
      continue; // not UTF-8: skipped
    int vk = 0;
    if (cp >= 'a' && cp <= 'z')
      vk = int(cp - 'a' + 'A');
    else if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9'))
      vk = int(cp);
    else if (cp == ' ')
      vk = VK_SPACE;
    else if (cp == '\n' || cp == '\r')
      vk = VK_RETURN, cp = '\r';
    else if (cp == '\t')
      vk = VK_TAB;
    if (vk)
      Inject(display::EventType::KeyDown, 0, 0, 0, vk);
    Inject(display::EventType::Char, 0, 0, 0, vk, cp);
    if (vk)
      Inject(display::EventType::KeyUp, 0, 0, 0, vk);
  }
}

void TestDropFiles(int x, int y, int nFiles, const LPCSTR *lpPaths) {
  for (int i = 0; i < nFiles && lpPaths; i++)
    if (lpPaths[i])
      win16::shell::AddDroppedFile(lpPaths[i]);
  if (win16::shell::EndDrop())
    Inject(display::EventType::DropFiles, x, y);
}
