// display_test.cpp - what the display asks of USER and how USER sees it:
// the display scale on the headless screen (logical metrics, device-pixel
// read-back and input) and the window manager's close request.
//
// Every test runs in a process of its own, so the scale set here is the
// one the screen starts with.
#include "testwnd.h"
#include "display/display.h"
#include "user/user.h"

#include <cstdlib>

using namespace testwnd;

namespace {

// A value of WIN16_SCALE and the divisor the screen must then use. A text that is not accepted is
// paired with 1, the unscaled screen.
struct ScaleCase {
  const char *env;
  int scale;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages, so it has to stay in the namespace of ScaleCase.
void PrintTo(const ScaleCase &c, std::ostream *os) {
  *os << "WIN16_SCALE=\"" << c.env << "\"";
}

class ScaleFromEnvironment : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleFromEnvironment, LogicalScreenIsTheDeviceScreenDivided) {
  setenv("WIN16_SCALE", GetParam().env, 1);
  setenv("GDK_SCALE", "3", 1); // a desktop's setting, not the headless one's
  TestUseHeadlessScreen(1280, 960, TEST_TRUECOLOR);
  int n = GetParam().scale;
  // Integer division drops the rest: at scale 3 the 1280 by 960 screen is 426 by 320 logical
  // pixels.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280 / n);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 960 / n);
  // The device size comes packed, width in the low word and height in the high word, and must not
  // vary with the scale.
  DWORD px = GetScreenPixelSize();
  EXPECT_EQ(LOWORD(px), 1280);
  EXPECT_EQ(HIWORD(px), 960);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScaleFromEnvironment,
    ::testing::Values(ScaleCase{"1", 1}, ScaleCase{"2", 2}, ScaleCase{"3", 3},
                      ScaleCase{"4", 4}, ScaleCase{"0", 1}, ScaleCase{"5", 1},
                      ScaleCase{"2x", 1}, ScaleCase{"", 1}),
    [](const ::testing::TestParamInfo<ScaleCase> &i) {
      // A test name may hold only letters, digits and underscores and must be unique, so the empty
      // value becomes "EnvEmpty"; "2x" gives "Env2x".
      std::string n = i.param.env;
      return "Env" + (n.empty() ? std::string("Empty") : n);
    });

class Scaled : public Screen {
protected:
  void SetUp() override {
    // Set ahead of the base set-up, so that the screen already starts at scale 2.
    setenv("WIN16_SCALE", "2", 1);
    Screen::SetUp();
  }
};

TEST_F(Scaled, EveryLogicalPixelIsTwoByTwoDevicePixels) {
  HWND h  = Top(10, 20, 120, 90);
  HDC hdc = GetDC(h);
  // Thirty dots, each of another colour, so that a shifted or swapped pixel is noticed. The row
  // wraps at 50: i = 24 lies on row 48, i = 25 on row 0 again.
  for (int i = 0; i < 30; ++i)
    SetPixel(hdc, i, i * 2 % 50, RGB(i * 8, 255 - i * 8, 40));
  ReleaseDC(h, hdc);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  RECT rc;
  GetClientRect(h, &rc);
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x) {
      DWORD want = TestGetClientPixel(h, x, y);
      // d walks the 2 by 2 block: d % 2 is the column and d / 2 the row, giving (0,0), (1,0),
      // (0,1), (1,1). The client origin o is logical, so it is doubled together with x and y.
      for (int d = 0; d < 4; ++d)
        ASSERT_EQ(
            TestGetScreenPixel(2 * (o.x + x) + d % 2, 2 * (o.y + y) + d / 2),
            want)
            << "client pixel " << x << "," << y;
    }
  // The saved screen is the device screen (the fixture's 640 x 480).
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  std::string path = ::testing::TempDir() + "scaled_screen.bmp";
  ASSERT_TRUE(TestSaveScreen(path.c_str()));
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Enough of a BMP for its size: the 14-byte file header, then the info header's own length,
  // width (offset 18) and height (offset 22). The numbers are little-endian, so 640 reads as 0x80,
  // 0x02.
  unsigned char head[26];
  ASSERT_EQ(fread(head, 1, sizeof head, f), sizeof head);
  fclose(f);
  remove(path.c_str());
  EXPECT_EQ(head[18] | head[19] << 8, 640); // biWidth
  EXPECT_EQ(head[22] | head[23] << 8, 480); // biHeight
}

TEST_F(Scaled, ClicksAreDividedByTheScale) {
  HWND h = Top(0, 0, 300, 200); // on the 320 x 240 logical screen
  HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE, 200, 120, 80, 30,
                        h, HMENU(2), 1, nullptr);
  RECT rb;
  GetWindowRect(b, &rb);
  // The centre of button B in logical screen coordinates.
  POINT c{int16_t((rb.left + rb.right) / 2), int16_t((rb.top + rb.bottom) / 2)};
  // Button A lies where c would land if it were not divided.
  POINT half{int16_t(c.x / 2), int16_t(c.y / 2)};
  // A child is placed in client coordinates, so the point is converted before A is centred on it.
  ScreenToClient(h, &half);
  HWND a = CreateWindow("BUTTON", "A", WS_CHILD | WS_VISIBLE, half.x - 20,
                        half.y - 10, 40, 20, h, HMENU(1), 1, nullptr);
  ASSERT_NE(a, 0);
  // Doubling c hits B, and so does the odd pixel beside it, since 2 * c.x + 1 halves back to c.x.
  // The undoubled c halves to the middle of A. That case must stay last: the cursor check after
  // the loop expects its position.
  struct Case {
    int x, y; // device pixels
    WPARAM id;
  } cases[] = {
      {2 * c.x, 2 * c.y, 2}, {2 * c.x + 1, 2 * c.y + 1, 2}, {c.x, c.y, 1}};
  for (const Case &k : cases) {
    Log().clear();
    TestClick(k.x, k.y);
    TestPumpMessages();
    std::vector<WPARAM> commands;
    for (const Logged &l : Log())
      if (l.hwnd == h && l.msg == WM_COMMAND)
        commands.push_back(l.wParam);
    // Comparing the whole list also catches a click that sends no command or sends it twice.
    EXPECT_EQ(commands, std::vector<WPARAM>{k.id})
        << "at " << k.x << "," << k.y;
  }
  POINT cur;
  GetCursorPos(&cur);
  EXPECT_EQ(cur.x, c.x / 2);
  EXPECT_EQ(cur.y, c.y / 2);
}

// --- close requests

class CloseRequest : public Screen {};

TEST_F(CloseRequest, ReachesOnlyEnabledWindows) {
  struct Case {
    const char *name;
    bool enabled;
    bool closes;
  } cases[] = {{"enabled", true, true}, {"disabled", false, false}};
  for (const Case &c : cases) {
    // Each case needs its own window, as the enabled one is destroyed by its request.
    HWND h = Top();
    EnableWindow(h, c.enabled);
    Log().clear();
    TestCloseRequest(h);
    TestPumpMessages();
    EXPECT_EQ(Received(h, WM_CLOSE), c.closes) << c.name;
    EXPECT_EQ(IsWindow(h), !c.closes) << c.name;
    if (IsWindow(h))
      DestroyWindow(h);
  }
}

// A modal box disables its owner: a request to close the owner while the
// box runs is dropped, and the owner outlives the box.
TEST_F(CloseRequest, OwnerOfAModalBoxIgnoresIt) {
  HWND h = Top();
  struct Script {
    HWND owner;
    int step = 0;
  } s{h};
  // The hook is a plain function pointer, so the lambda captures nothing and reaches its state
  // through p. The first idle call asks the owner to close; each later one presses Return, which
  // ends the box with IDOK.
  TestSetIdleHook(
      [](void *p) {
        Script *s = static_cast<Script *>(p);
        if (s->step++ == 0)
          TestCloseRequest(s->owner);
        else
          TestKeyPress(VK_RETURN);
      },
      &s);
  Log().clear();
  int r = MessageBox(h, "Text", "Box", MB_OK);
  // Removed before the pumping below, which would otherwise press Return again, and before s goes
  // out of scope.
  TestSetIdleHook(nullptr, nullptr);
  EXPECT_EQ(r, IDOK);
  // Two steps prove that the close request was made before a Return ended the box.
  EXPECT_GE(s.step, 2);
  EXPECT_FALSE(Received(h, WM_CLOSE));
  ASSERT_TRUE(IsWindow(h));
  TestCloseRequest(h); // enabled again
  TestPumpMessages();
  EXPECT_FALSE(IsWindow(h));
}

} // namespace

namespace {

// One display string with what parsing it must yield. A cx of 0 means that no size is compared.
struct DisplayValue {
  const char *value;
  bool valid;
  int cx, cy;
  bool palette;
};

TEST(DisplayValue, OnlyTheListedFormsAreDisplays) {
  // The sizes probe both limits: 64 and 8192 pass, 63 and 8193 fail. 99999999999 does not fit 32
  // bits and must be refused, not wrapped into range. Of the depths, x8 means a palette, x24 does
  // not, and x16 is refused.
  const DisplayValue cases[] = {
      {"sdl", true, 0, 0, false},
      {"sdl:x8", true, 0, 0, true},
      {"headless", true, 0, 0, false},
      {"headless:640x480", true, 640, 480, false},
      {"headless:800x600x8", true, 800, 600, true},
      {"headless:1024x768x24", true, 1024, 768, false},
      {"headless:64x8192", true, 64, 8192, false},
      {"headless:640x480junk", false, 0, 0, false},
      {"headless:640x480x8junk", false, 0, 0, false},
      {"headless:640x480x", false, 0, 0, false},
      {"headless:640x480x16", false, 0, 0, false},
      {"headless:640x", false, 0, 0, false},
      {"headless:x480", false, 0, 0, false},
      {"headless:640", false, 0, 0, false},
      {"headless: 640x480", false, 0, 0, false},
      {"headless:+640x480", false, 0, 0, false},
      {"headless:-640x480", false, 0, 0, false},
      {"headless:640x 480", false, 0, 0, false},
      {"headless:640X480", false, 0, 0, false},
      {"headless:0640x480", true, 640, 480, false},
      {"headless:63x480", false, 0, 0, false},
      {"headless:8193x480", false, 0, 0, false},
      {"headless:99999999999x480", false, 0, 0, false},
      {"headless:", false, 0, 0, false},
      {"headless:640x480:", false, 0, 0, false},
      {"sdl:x8junk", false, 0, 0, false},
      {"sdl:", false, 0, 0, false},
      {"sdl2", false, 0, 0, false},
      {"Headless", false, 0, 0, false},
      {"", false, 0, 0, false},
  };
  for (const DisplayValue &c : cases) {
    std::string name;
    // Fresh for each row, so that no result of an earlier row can pass for this one's.
    int cx = 0, cy = 0;
    bool pal = false;
    bool ok  = win16::display::ParseDisplay(c.value, &name, &cx, &cy, &pal);
    EXPECT_EQ(ok, c.valid) << "WIN16_DISPLAY=" << c.value;
    // For a refused value only the return value is checked, not the outputs.
    if (!ok)
      continue;
    if (c.cx) {
      EXPECT_EQ(cx, c.cx) << c.value;
      EXPECT_EQ(cy, c.cy) << c.value;
    }
    EXPECT_EQ(pal, c.palette) << c.value;
  }
}

TEST(DisplayValue, ABadOneIsRefusedWithTheForms) {
  setenv("WIN16_DISPLAY", "headless:640x480junk", 1);
  std::string error;
  EXPECT_FALSE(win16::user::StartDisplay(&error));
  // The full text is compared, so a change to the accepted forms or to the wording must be made
  // here too.
  EXPECT_EQ(error, "WIN16_DISPLAY=headless:640x480junk is not a display: use "
                   "sdl, sdl:x8, headless, headless:WxH or headless:WxHx8");
  EXPECT_FALSE(win16::user::DisplayStarted());
}

} // namespace
