// window_fixture.cpp - the headless screen, the recording parent window
// and the idle-hook script of the window tests.
#include "window_fixture.h"

#include "user/user.h"

namespace wintest {

// Gives window tests a headless screen, a parent window that records what its controls send it,
// and a script that acts while a loop waits. Controls notify ParentProc, which appends to lists
// shared by the whole process; Count reads them, and SetUp empties them so that no test sees an
// earlier one's entries. MakeParent must come before MakeControl, which hangs its windows on
// parent_. Script steps run from the idle hook, one per call.
std::vector<Notification> &Received() {
  static std::vector<Notification> r;
  return r;
}

std::vector<int> &CtlColorTypes() {
  static std::vector<int> t;
  return t;
}
HBRUSH g_hbrCtlColor = 0;

static LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CTLCOLOR) {
    CtlColorTypes().push_back((int)HIWORD(lParam));
    // The type is logged either way; without a brush the message falls through to DefWindowProc.
    if (g_hbrCtlColor)
      return (LRESULT)g_hbrCtlColor;
  }
  if (msg == WM_COMMAND) {
    Received().push_back({(int)wParam, (int)HIWORD(lParam)});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void HeadlessTest::SetUp() {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  std::string error;
  ASSERT_TRUE(win16::user::StartDisplay(&error)) << error;
  // The class outlives a single test, so it is registered once per process; after a failed attempt
  // the flag stays false and the next SetUp tries again.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc   = ParentProc;
    wc.hInstance     = 1;
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.hCursor       = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "RecordingParent";
    registered       = RegisterClass(&wc) != 0;
    ASSERT_TRUE(registered);
  }
  Received().clear();
  CtlColorTypes().clear();
  g_hbrCtlColor = 0;
}

void HeadlessTest::TearDown() {
  // The hook goes first, since the pump below could otherwise call into a script that ended with
  // the test body.
  TestSetIdleHook(NULL, NULL);
  if (parent_ && IsWindow(parent_))
    DestroyWindow(parent_);
  TestPumpMessages();
}

HWND HeadlessTest::MakeParent(int x, int y, int cx, int cy) {
  parent_ =
      CreateWindow("RecordingParent", "Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                   x, y, cx, cy, 0, 0, 1, nullptr);
  EXPECT_NE(parent_, 0);
  SetActiveWindow(parent_);
  TestPumpMessages();
  return parent_;
}

HWND HeadlessTest::MakeControl(LPCSTR cls, DWORD style, int id, int x, int y,
                               int cx, int cy, LPCSTR text) {
  HWND h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy,
                        parent_, (HMENU)id, 1, nullptr);
  EXPECT_NE(h, 0) << cls;
  TestPumpMessages();
  return h;
}

int HeadlessTest::Count(int id, int code) const {
  int n = 0;
  // Code 0 is the wildcard, and BN_CLICKED is also 0, so a count of clicks alone cannot be asked
  // for.
  for (const Notification &r : Received())
    if (r.id == id && (code == 0 || r.code == code))
      ++n;
  return n;
}

void HeadlessTest::Clear() {
  Received().clear();
}

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  std::string s((size_t)len + 1, '\0');
  int got = GetWindowText(hwnd, &s[0], len + 1);
  s.resize(got > 0 ? (size_t)got : 0);
  return s;
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> out;
  // A window that answers LB_ERR (-1) gives an empty list, as the loop never starts.
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    int len = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
    std::string s((size_t)len + 1, '\0');
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)&s[0]);
    s.resize((size_t)len);
    out.push_back(s);
  }
  return out;
}

POINT CentreOf(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return POINT{(int16_t)((rc.left + rc.right) / 2),
               (int16_t)((rc.top + rc.bottom) / 2)};
}

POINT ItemCentre(HWND list, int index) {
  RECT rc{};
  EXPECT_NE(SendMessage(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&rc),
            LB_ERR);
  POINT pt{(int16_t)(rc.left + 20), (int16_t)((rc.top + rc.bottom) / 2)};
  ClientToScreen(list, &pt);
  return pt;
}

int FindItem(HWND list, const std::string &text) {
  std::vector<std::string> items = ListItems(list);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text)
      return (int)i;
  return -1;
}

std::string AllText(HWND hwnd) {
  std::string s = WindowText(hwnd);
  // Walks direct children only: "Box" holding "OK" and "Cancel", in that order, gives
  // "Box|OK|Cancel".
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    s += "|" + WindowText(c);
  return s;
}

void Script::Install() {
  // The hook gets a bare pointer, so the script must stay alive and unmoved while installed.
  TestSetIdleHook(Hook, this);
}
void Script::Remove() {
  TestSetIdleHook(NULL, NULL);
}

void Script::Hook(void *self) {
  Script *s = static_cast<Script *>(self);
  if (s->next_ < s->steps_.size()) {
    // Take the step out first: a step may open a nested loop that calls
    // the hook again.
    auto fn = s->steps_[s->next_++];
    fn();
    return;
  }
  // Overruns 1 to 19 each press Esc; from the 20th on, the active window is posted WM_CLOSE
  // instead.
  ++s->overruns_;
  if (s->overruns_ < 20) {
    TestKeyPress(VK_ESCAPE);
    return;
  }
  HWND active = GetActiveWindow();
  if (active)
    PostMessage(active, WM_CLOSE, 0, 0);
}

} // namespace wintest
