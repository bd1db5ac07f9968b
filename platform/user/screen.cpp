// screen.cpp - choosing and starting the display, the screen's size, and
// the test interface of the screen: the headless screen, pixel read-back
// and input injection (which feeds the same queue as the display).
#include "display/memscreen.h"
#include "gdi/gdi.h"
#include "user/user.h"
#include "win16test.h"
#include "user/wnd.h"

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

namespace win16::user {

namespace {

// TestKeyDown and TestKeyUp set and clear these, and TestKeyDown reads them to choose a key's
// character. A modifier stays down across calls until its own TestKeyUp, so one left down changes
// the characters of later presses.
bool g_shift = false, g_ctrl = false, g_alt = false; // injected modifiers

// Injected positions are device pixels, as a display reports them.
void Inject(display::EventType t, int x, int y, int button = 0, int vk = 0,
            uint32_t ch = 0, int delta = 0) {
  display::Event ev;
  ev.type   = t;
  // Integer division drops the remainder: at scale 2, device x 101 becomes logical 50.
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

// State is written only once the backend runs and the font check has passed, so a failed start
// leaves started false and a later call tries again. When the display is already started it
// returns true and leaves error alone.
bool StartDisplay(std::string *error) {
  State &s = S();
  if (s.started)
    return true;
  std::string name = "headless";
  int cx = s.chosenCx, cy = s.chosenCy;
  bool pal = s.palette256;
  // A headless choice skips ChooseDisplay, so the name stays "headless" and the size and palette
  // stored in State are used as they are.
  if (!s.headlessChosen &&
      !display::ChooseDisplay(&name, &cx, &cy, &pal, error))
    return false;
  const display::Backend *b = display::FindBackend(name);
  if (!b) {
    if (error)
      *error = "no display backend named " + name;
    return false;
  }
  if (!display::StartBackend(b, cx, cy, error))
    return false;
  std::string why;
  // Text that cannot be drawn would leave every box blank: better to say
  // so and not start.
  if (!gdi::SystemFontUsable(&why)) {
    // The backend is already running here, so it has to be stopped before the failure is returned.
    if (b->stop)
      b->stop();
    if (error)
      *error = why;
    return false;
  }
  if (b->setDesktopColor)
    b->setDesktopColor(SysPixel(COLOR_BACKGROUND));
  // The backend is set along with started: other functions here test only started before they use
  // s.backend.
  s.backend    = b;
  s.palette256 = pal;
  s.started    = true;
  SetPaletteDevice(pal);
  InstallSignalHandlers();
  SetCursor(LoadCursor(0, IDC_ARROW));
  return true;
}

// Swaps only the pointer: neither backend is started or stopped. The previous one is returned so
// that a test can put it back; with null, or before the start, nothing changes.
const display::Backend *ReplaceBackendForTest(const display::Backend *b) {
  State &s                    = S();
  const display::Backend *old = s.backend;
  if (s.started && b)
    s.backend = b;
  return old;
}

void DeferDisplayFailure(const std::string &reason) {
  S().displayFailure = reason;
}

// A failure of StartDisplay is not reported here, so a caller must still check started, as
// PhysicalScreenSize does. A deferred failure instead ends the process the first time a screen is
// needed.
void EnsureStarted() {
  State &s = S();
  if (s.started)
    return;
  if (s.displayFailure.empty()) {
    StartDisplay(nullptr);
    return;
  }
  fprintf(stderr, "%s\n", s.displayFailure.c_str());
  // _exit runs no exit handlers and flushes no stdio buffers, so the message is flushed first.
  fflush(stderr);
  _exit(1);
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

// Only ever lowers the scale, and never below 1, even if the window is still too large. For a 640
// x 480 window on a 1280 x 1024 screen at scale 3, 1920 is too wide, while 1280 x 960 fits, so the
// scale becomes 2.
void FitScaleToMainWindow(int cx, int cy) {
  State &s = S();
  // Only while no window is on the screen: none is drawn at another scale.
  if (!s.topLevels.empty() || !s.started || !display::ScaleIsAutomatic())
    return;
  int pw, ph;
  s.backend->screenSize(&pw, &ph);
  int n = display::Scale();
  while (n > 1 && (cx * n > pw || cy * n > ph))
    --n;
  if (n == display::Scale())
    return;
  display::SetScale(n, true);
  // The pointer is drawn anew at the new scale.
  HCURSOR c = s.cursor;
  // Cleared first, so that SetCursor sees a change and not the cursor already set.
  s.cursor  = 0;
  SetCursor(c);
}

// The logical screen: what the Win16 world measures and places things on.
void ScreenSize(int *cx, int *cy) {
  PhysicalScreenSize(cx, cy);
  *cx /= display::Scale();
  *cy /= display::Scale();
}

// The screen in memory, brought up to date; null where the screen is real.
static const Surface *ComposedScreen() {
  State &s = S();
  if (!s.started || !s.backend->composedScreen)
    return nullptr;
  // Changes still waiting in the windows' dirty rectangles must reach the backend before the
  // screen is composed.
  PresentAll();
  return s.backend->composedScreen(SysPixel(COLOR_BACKGROUND));
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

// If either size is not positive, both fall back to 640 x 480. Once a display runs, a backend
// without setScreenSize keeps its size and its colour mode too.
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
  if (s.backend->setScreenSize) {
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
  // Width goes in the low word and height in the high word, each cut to 16 bits.
  return MAKELONG(WORD(cx), WORD(cy));
}

void TestSetScreenSize(int cx, int cy) {
  State &s = S();
  if (!s.started || !s.backend->setScreenSize || cx <= 0 || cy <= 0)
    return;
  s.backend->setScreenSize(cx, cy);
}

// The screen is composed in logical pixels; each is read back as
// Scale() x Scale() device pixels.
DWORD TestGetScreenPixel(int x, int y) {
  const Surface *scr = ComposedScreen();
  // Negative positions are refused before the division, which rounds toward zero: at scale 2, -1
  // would become 0 and read a real pixel.
  if (!scr || x < 0 || y < 0)
    return 0;
  x /= display::Scale();
  y /= display::Scale();
  if (x >= scr->width || y >= scr->height)
    return 0;
  return scr->pixels[size_t(y) * scr->pitch + x];
}

// Takes logical client coordinates, unlike TestGetScreenPixel, and reads the top-level window's
// surface directly, so nothing is presented first and other top-level windows over it do not
// matter.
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
  // A pixel has red in bits 16 to 23, a COLORREF in its low byte: 0xFF8000 becomes RGB(255, 128,
  // 0), which is 0x0080FF.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

BOOL TestSaveScreen(LPCSTR lpPath) {
  const Surface *scr = lpPath ? ComposedScreen() : nullptr;
  return scr && display::SaveScreenBmp(*scr, display::Scale(), lpPath);
}

void TestCloseRequest(HWND hwnd) {
  display::Event ev;
  ev.type   = display::EventType::Close;
  ev.window = display::WindowId(hwnd);
  ev.time   = GetTickCount();
  PushInput(ev);
}

void TestOtherAppActivated(void) {
  display::Event ev;
  ev.type = display::EventType::Deactivate;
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

// Nothing marks the second click as a double one; that is left to whatever reads the two clicks
// from the queue.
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
  // The flags are updated above, so a modifier's own press already counts here. A key without a
  // character sends KeyDown alone.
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

// Modifiers are released in the reverse order of pressing. One that the test already held down is
// up afterwards if it is also asked for here.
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
    // The loop relies on NextUtf8Char moving p past bad input; otherwise it would not end.
    if (!display::NextUtf8Char(&p, &cp))
      continue; // not UTF-8: skipped
    // Letters of either case give the same key, and no Shift is injected: "a" and "A" differ only
    // in the Char event. Characters without a key here, such as "!", send Char alone with vk 0.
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
  display::Event ev;
  // A null list, null entries and empty paths are passed over.
  for (int i = 0; i < nFiles && lpPaths; i++)
    if (lpPaths[i] && *lpPaths[i])
      ev.files.push_back(lpPaths[i]);
  if (ev.files.empty())
    return; // a drop of nothing is let go
  ev.type = display::EventType::DropFiles;
  ev.x    = x / display::Scale();
  ev.y    = y / display::Scale();
  ev.time = GetTickCount();
  PushInput(ev);
}
