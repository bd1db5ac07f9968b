// dialog_fixture.cpp - the shared test window class, dialog procedure and
// step runner of the dialog, button, menu and message box tests.
#include "dialog_fixture.h"

#include <cstring>

// Gives dialog-style tests a logging window procedure and the loops that drive it. SetUp clears
// the shared log and behaviour and registers the class, so it has to run before CreateMain. Pump
// drains what is already queued and returns, whereas RunSteps blocks in GetMessage and lets the
// idle hook run the test's steps.
std::vector<LoggedMessage> g_mainLog;
MainBehaviour g_main;
HWND g_mainCreateSawControl = 0;
LPARAM g_mainCreateParam    = 0;
HWND g_aboutWindow          = 0;

int CountLogged(UINT msg) {
  int n = 0;
  for (const LoggedMessage &m : g_mainLog)
    n += m.msg == msg;
  return n;
}

// Searches from the newest entry back and returns null if there is none. The pointer refers into
// g_mainLog, so the next logged message may invalidate it.
const LoggedMessage *LastLogged(UINT msg) {
  for (auto it = g_mainLog.rbegin(); it != g_mainLog.rend(); ++it)
    if (it->msg == msg)
      return &*it;
  return nullptr;
}

// Logging comes before handling, so a message sent from inside a handler is logged after the one
// that caused it.
static LRESULT TestMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_mainLog.push_back({msg, wParam, lParam});
  switch (msg) {
  case WM_CREATE: {
    const CREATESTRUCT *cs = (const CREATESTRUCT *)lParam;
    g_mainCreateParam      = (LPARAM)cs->lpCreateParams;
    g_mainCreateSawControl = GetDlgItem(hwnd, 108);
    return 0;
  }
  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, g_main.ctlBk);
    return g_main.ctlBrush ? g_main.ctlBrush : GetStockObject(LTGRAY_BRUSH);
  case WM_COMMAND:
    if (wParam >= 103 && wParam <= 107 && g_main.checkRadios) {
      CheckRadioButton(hwnd, 103, 107, wParam);
      return 0;
    }
    // Swallowed here so that DefDlgProc does not get to see the cancel command.
    if (wParam == IDCANCEL)
      return 0;
    break;
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  }
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

BOOL TestAboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG:
    g_aboutWindow = hDlg;
    return TRUE;
  case WM_CTLCOLOR:
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    return GetStockObject(LTGRAY_BRUSH);
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(hDlg, wParam);
      return TRUE;
    }
    return FALSE;
  case WM_DESTROY:
    g_aboutWindow = 0;
    return TRUE;
  }
  return FALSE;
}

void DialogTest::SetUp() {
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  g_mainLog.clear();
  g_main = MainBehaviour();
  WNDCLASS wc{};
  wc.lpfnWndProc   = TestMainProc;
  // DefDlgProc keeps its dialog state in these extra window bytes.
  wc.cbWndExtra    = DLGWINDOWEXTRA;
  wc.hInstance     = 1;
  wc.lpszClassName = TEST_MAIN_CLASS;
  RegisterClass(&wc);
}

void DialogTest::TearDown() {
  TestSetIdleHook(nullptr, nullptr);
  if (main_ && IsWindow(main_))
    DestroyWindow(main_);
  // Deleted after the window, which may answer WM_CTLCOLOR with this brush until it is gone.
  if (g_main.ctlBrush)
    DeleteObject(g_main.ctlBrush);
}

HWND DialogTest::CreateMain(bool show) {
  main_ = CreateDialogParam(1, "TestMain", 0, nullptr, 0x1234);
  if (main_ && show) {
    ShowWindow(main_, SW_SHOWNORMAL);
    UpdateWindow(main_);
    Pump(main_);
  }
  return main_;
}

void DialogTest::Pump(HWND dlg) {
  MSG msg;
  // The bound ends the loop even if messages never run out, as with a window that keeps WM_PAINT
  // pending.
  for (int guard = 0; guard < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
       ++guard) {
    if (dlg && IsWindow(dlg) && IsDialogMessage(dlg, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

namespace {
struct StepState {
  std::vector<std::function<void()>> steps;
  size_t next     = 0;
  bool quitPosted = false;
};

void RunNextStep(void *data) {
  StepState *s = (StepState *)data;
  if (s->next < s->steps.size()) {
    // next advances before the step runs. If step 0 opens a modal box, next is already 1, so an
    // idle call from the box's own loop runs step 1 instead of repeating step 0.
    s->steps[s->next++]();
    return;
  }
  if (!s->quitPosted) {
    s->quitPosted = true;
    PostQuitMessage(0);
  }
}
} // namespace

void DialogTest::RunSteps(HWND dlg, std::vector<std::function<void()>> steps) {
  // Lives on this stack frame, so the hook must be cleared before returning.
  StepState state;
  state.steps = std::move(steps);
  TestSetIdleHook(RunNextStep, &state);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    if (dlg && IsWindow(dlg) && IsDialogMessage(dlg, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  TestSetIdleHook(nullptr, nullptr);
  // Fails when something else posted a quit before the steps were used up.
  EXPECT_EQ(state.next, state.steps.size()) << "not every step ran";
}

POINT CenterOf(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  POINT pt{(int16_t)((rc.left + rc.right) / 2),
           (int16_t)((rc.top + rc.bottom) / 2)};
  return pt;
}

RECT RectInParent(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
  ScreenToClient(GetParent(hwnd), &tl);
  ScreenToClient(GetParent(hwnd), &br);
  SetRect(&rc, tl.x, tl.y, br.x, br.y);
  return rc;
}

void ExpectedBaseUnits(const char *face, int points, int *bx, int *by,
                       int weight) {
  LOGFONT lf{};
  // Points to pixels at 96 dpi, rounded: 8 points give (768 + 36) / 72 = 11. The minus sign asks
  // for character height, not cell height.
  lf.lfHeight = (int16_t) - ((points * 96 + 36) / 72);
  lf.lfWeight = (int16_t)weight;
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  HFONT font  = CreateFontIndirect(&lf);
  HDC hdc     = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(hdc, font);
  // The average width is rounded to nearest: an extent of 338 gives (338 + 26) / 52 = 7.
  DWORD ext   = GetTextExtent(
        hdc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  *bx = (LOWORD(ext) + 26) / 52;
  *by = tm.tmHeight;
  // The font must be out of the DC before it is deleted.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  DeleteObject(font);
}
