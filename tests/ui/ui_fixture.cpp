// ui_fixture.cpp - the scripted run of Vestrola's WinMain and the small
// file and window helpers that its tests share.
#include "ui_fixture.h"

#include "bmpbuild.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <filesystem>
#include <unistd.h>

namespace uitest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so ReadSettings gives the same answer for
// a missing settings file as for an empty one.
std::string ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // A failed ASSERT returns only from this helper. The caller carries on, but the recorded fatal
  // failure is what OnIdle looks for after a step.
  ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string &path) {
  // The error_code overload does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string MakeTempDir() {
  std::string pattern =
      (fs::temp_directory_path() / "vestrola-ui-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable copy with its own
  // terminator.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    return std::string();
  return std::string(buf.data());
}

std::string ExpectedIniPath() {
  // The program's place as the API reports it (under node, as the page
  // names it).
  char module[4096];
  int n = GetModuleFileName(0, module, int(sizeof module));
  if (n <= 0)
    return std::string();
  // The test programs' names have no extension, so ".INI" is appended.
  return std::string(module, size_t(n)) + ".INI";
}

std::string EncodeBmp(const TestBitmap &bmp) {
  const size_t stride = BmpRowStride(bmp.width, bmp.bitCount);
  const int tableSize = bmp.bitCount == 24 ? 0 : (1 << bmp.bitCount);
  BmpFields f;
  f.width     = bmp.width;
  f.height    = bmp.height;
  f.bitCount  = uint16_t(bmp.bitCount);
  f.sizeImage = uint32_t(stride * size_t(bmp.height));
  f.xPels     = 2835;
  f.yPels     = 2835;
  for (int i = 0; i < tableSize; i++) {
    // A short colour list is padded with black, so the table has its full 2, 16 or 256 entries.
    uint32_t c = i < int(bmp.colors.size()) ? bmp.colors[i] : 0;
    // Entries are stored blue, green, red, zero: 0x00112233 becomes 33 22 11 00.
    f.table.insert(f.table.end(),
                   {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  }
  // Rows bottom-up, as the file stores them.
  f.pixels.assign(stride * size_t(bmp.height), 0);
  for (int y = bmp.height - 1; y >= 0; y--) {
    // With a height of 3, y = 2 goes to offset 0 and y = 0 to offset 2 * stride.
    uint8_t *row = &f.pixels[size_t(bmp.height - 1 - y) * stride];
    for (int x = 0; x < bmp.width; x++) {
      uint32_t p = bmp.pixels[size_t(y) * bmp.width + x];
      if (bmp.bitCount == 24) {
        row[x * 3]     = uint8_t(p);
        row[x * 3 + 1] = uint8_t(p >> 8);
        row[x * 3 + 2] = uint8_t(p >> 16);
      } else {
        int bit      = x * bmp.bitCount;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit, x = 10 lands in byte 1 with a shift of 5. The OR relies on the zero-filled
        // rows and on p fitting in bitCount bits, or it would spoil its neighbours.
        int shift    = 8 - bmp.bitCount - bit % 8;
        row[bit / 8] = uint8_t(row[bit / 8] | (p << shift));
      }
    }
  }
  Bytes b = BuildBmp(f);
  return std::string(b.begin(), b.end());
}

TestBitmap SolidBitmap(int width, int height, uint32_t rgb) {
  TestBitmap bmp;
  bmp.width    = width;
  bmp.height   = height;
  bmp.bitCount = 24;
  bmp.pixels.assign(size_t(width) * height, rgb);
  return bmp;
}

void BmpSize(const std::string &bytes, int32_t *width, int32_t *height) {
  *width = *height = -1;
  // The height occupies bytes 22 to 25, so 26 bytes are the least needed; anything shorter leaves
  // both results at -1.
  if (bytes.size() < 26)
    return;
  auto get32 = [&](size_t at) {
    // Going through uint8_t first stops a byte of 0x80 or more from being sign-extended over the
    // higher bytes.
    return int32_t(uint32_t(uint8_t(bytes[at])) |
                   uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 |
                   uint32_t(uint8_t(bytes[at + 3])) << 24);
  };
  *width  = get32(18);
  *height = get32(22);
}

std::string WindowText(HWND hwnd) {
  char buf[512] = "";
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

std::string ClassName(HWND hwnd) {
  char buf[128] = "";
  GetClassName(hwnd, buf, sizeof buf);
  return buf;
}

RECT WindowRect(HWND hwnd) {
  RECT rc = {};
  GetWindowRect(hwnd, &rc);
  return rc;
}

void ClickControl(HWND hDlg, int id) {
  HWND hwnd = GetDlgItem(hDlg, id);
  ASSERT_NE(hwnd, 0) << "control " << id;
  RECT rc = WindowRect(hwnd);
  // Clicks land in device pixels: the display's scale times logical ones.
  int n = LOWORD(GetScreenPixelSize()) / GetSystemMetrics(SM_CXSCREEN);
  // Scaling before halving keeps the half pixel: with n = 2 and edges 10 and 15, the click is at
  // device pixel 25.
  TestClick(n * (rc.left + rc.right) / 2, n * (rc.top + rc.bottom) / 2);
}

constexpr int kFrameSlack = 2;

void ExpectCentredX(HWND hwnd, int cx) {
  RECT rc = WindowRect(hwnd);
  // For cx = 640 and a window 300 wide the target is 170, so 168 to 172 pass.
  EXPECT_NEAR(rc.left, (cx - (rc.right - rc.left)) >> 1, kFrameSlack)
      << "not centred across";
}

void ExpectCentredY(HWND hwnd, int cy) {
  RECT rc = WindowRect(hwnd);
  EXPECT_NEAR(rc.top, (cy - (rc.bottom - rc.top)) >> 1, kFrameSlack)
      << "not centred down";
}

void ExpectCentred(HWND hwnd, int cx, int cy) {
  ExpectCentredX(hwnd, cx);
  ExpectCentredY(hwnd, cy);
}

std::string IniValue(const std::string &text, const std::string &key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Comparing the "=" as well keeps a key from matching a longer one that starts with it.
    // Sections are ignored and the first match wins.
    if (line.compare(0, key.size() + 1, key + "=") == 0)
      return line.substr(key.size() + 1);
  }
  return std::string();
}

// ------------------------------------------------------------ fixture

void VestrolaTest::SetUp() {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  tempDir = MakeTempDir();
  ASSERT_FALSE(tempDir.empty());
  iniPath = ExpectedIniPath();
  ASSERT_FALSE(iniPath.empty());
  // This path lies outside tempDir, so a file left by an earlier run would otherwise be read as
  // this test's settings.
  std::remove(iniPath.c_str());
}

void VestrolaTest::TearDown() {
  // The hook holds a pointer to this fixture, which does not outlive the test.
  TestSetIdleHook(NULL, NULL);
  // Lets the next test of the same process register the class again.
  UnregisterClass("Vestrola", 1);
  std::error_code ec;
  fs::remove_all(tempDir, ec);
  std::remove(iniPath.c_str());
}

void VestrolaTest::WriteSettings(const std::string &text) {
  if (text.empty())
    std::remove(iniPath.c_str());
  else
    WriteFileBytes(iniPath, text);
}

std::string VestrolaTest::ReadSettings() {
  return ReadFileBytes(iniPath);
}

void VestrolaTest::ChooseFile(const std::string &path) {
  // The path is captured by value because the step runs later, inside Run, when the caller's
  // string may be gone.
  Step([path] {
    TestTypeText(path.c_str());
    TestKeyPress(VK_RETURN);
  });
}

void VestrolaTest::CancelDialog() {
  Step([] { TestKeyPress(VK_ESCAPE); });
}

int VestrolaTest::Run(int nCmdShow) {
  TestSetIdleHook(Hook, this);
  std::vector<char> line(cmdLine.begin(), cmdLine.end());
  line.push_back('\0');
  int rc = WinMain(1, 0, line.data(), nCmdShow);
  TestSetIdleHook(NULL, NULL);
  // A script cut short by a fatal failure has next_ moved to the end, so it adds no second failure
  // here.
  EXPECT_EQ(next_, steps_.size()) << "the program ended before its steps";
  return rc;
}

void VestrolaTest::Hook(void *self) {
  static_cast<VestrolaTest *>(self)->OnIdle();
}

static HWND FindMainWindow() {
  for (HWND hwnd = GetWindow(GetDesktopWindow(), GW_CHILD); hwnd;
       hwnd      = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (ClassName(hwnd) == "Vestrola")
      return hwnd;
  }
  // The first idle may come from a box the program opened at start (an
  // error for a file on its command line): the main window owns it.
  HWND hwnd = GetActiveWindow();
  while (HWND owner = GetWindow(hwnd, GW_OWNER))
    hwnd = owner;
  return hwnd;
}

void VestrolaTest::OnIdle() {
  if (!hwndMain)
    hwndMain = FindMainWindow();
  if (next_ < steps_.size()) {
    // A failed step (an ASSERT inside it) ends the script: close at once.
    steps_[next_++]();
    if (::testing::Test::HasFatalFailure())
      next_ = steps_.size();
    return;
  }
  if (!closing_ && IsWindow(hwndMain)) {
    closing_ = true;
    // Posting lets this hook return before the window handles the close, and closing_ keeps it to
    // one request.
    PostMessage(hwndMain, WM_CLOSE, 0, 0);
    return;
  }
  // Something modal is still open: press Esc a few times, then give up.
  if (++spareIdles_ < 20) {
    // Idles 1 to 19 press Esc; the 20th falls through to the failure below.
    TestKeyPress(VK_ESCAPE);
    return;
  }
  ADD_FAILURE() << "the program did not end after its script";
  std::fflush(stdout);
  // WinMain cannot be made to return from here, so the process ends at once. _Exit runs no
  // destructors or exit handlers, hence the flush before it.
  std::_Exit(3);
}

} // namespace uitest
