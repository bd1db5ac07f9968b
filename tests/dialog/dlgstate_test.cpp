// dlgstate_test.cpp - per-window state of a dialog procedure and of the
// dialog manager: made at the box's WM_NCCREATE from its lParamInit, there
// before WM_INITDIALOG, dropped at WM_NCDESTROY however the box goes.
#include "dialog_fixture.h"
#include "dialog/dialog.h"
#include "user/wndstate.h"

#include <memory>

namespace {

int g_live = 0; // states alive now

struct Box {
  explicit Box(int s) : seed(s) { ++g_live; }
  Box(const Box &)            = delete;
  Box &operator=(const Box &) = delete;
  ~Box() { --g_live; }
  int seed; // from lParamInit
  bool initialised = false;
};

int g_seedAtInit = 0; // what WM_INITDIALOG found in the state

std::unique_ptr<Box> CreateBox(HWND, const CREATESTRUCT *cs) {
  if (!cs || !cs->lpCreateParams)
    return nullptr;
  return std::make_unique<Box>(*(const int *)cs->lpCreateParams);
}

// A negative seed ends a modal box at once, with the seed's value.
BOOL HandleBox(Box &b, HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG:
    b.initialised = true;
    g_seedAtInit  = b.seed;
    if (b.seed < 0)
      PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDCANCEL) {
      EndDialog(hDlg, -b.seed);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

win16::StateClass<Box, BOOL> g_boxClass = {CreateBox, HandleBox, nullptr,
                                           nullptr,   FALSE,     {}};

// Private dialog classes that keep a message from DefDlgProc.
LRESULT KeepsDestroyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY)
    return 0;
  return DefDlgProc(hwnd, msg, wParam, lParam);
}
// Refuses to be made once DefDlgProc has made the states: the box gets
// WM_NCDESTROY and never WM_DESTROY.
LRESULT RefusesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefDlgProc(hwnd, msg, wParam, lParam);
  return msg == WM_NCCREATE ? FALSE : r;
}

void Register(const char *name, WNDPROCPTR proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = proc;
  wc.cbWndExtra    = DLGWINDOWEXTRA;
  wc.hInstance     = 1;
  wc.lpszClassName = name;
  RegisterClass(&wc); // FALSE when an earlier test registered it
}

const win16::ControlTemplate kControls[] = {
    {"Cancel", IDCANCEL, "BUTTON",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 8, 40, 14},
    {"", 100, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 8, 26, 60,
     12},
};

// A box with its own font, so that the dialog manager's state holds one.
win16::DialogTemplate Template(const char *className) {
  return {"state",  WS_POPUP | WS_CAPTION | DS_SETFONT,
          0,        0,
          80,       50,
          "",       className,
          "State",  8,
          "Helv",   2,
          kControls};
}

HWND CreateBoxDialog(const char *className, int seed) {
  win16::DialogTemplate tmpl = Template(className);
  return win16::CreateDialogIndirectParam(
      1, &tmpl, 0, win16::StateDlgProc<Box, g_boxClass>, (LPARAM)&seed);
}

class DialogStateTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    Register("DlgStateKeepsDestroy", KeepsDestroyProc);
    Register("DlgStateRefuses", RefusesProc);
    g_seedAtInit = 0;
    // One box first, so that lazily made stock objects are not counted.
    DestroyWindow(CreateBoxDialog("", 1));
    TestGetCounts(&before_);
  }
  void ExpectNothingLeft() {
    TESTCOUNTS after{};
    TestGetCounts(&after);
    EXPECT_EQ(g_live, 0);
    EXPECT_TRUE(g_boxClass.states.empty());
    EXPECT_EQ(after.windows, before_.windows);
    EXPECT_EQ(after.fonts, before_.fonts);
    EXPECT_EQ(after.gdiObjects, before_.gdiObjects);
  }
  TESTCOUNTS before_{};
};

TEST_F(DialogStateTest, StateLivesFromNcCreateToNcDestroy) {
  HWND hDlg = CreateBoxDialog("", 7);
  ASSERT_NE(hDlg, 0);
  // Made from lParamInit before WM_INITDIALOG, which found it.
  EXPECT_EQ(g_seedAtInit, 7);
  Box *b = win16::FindState(g_boxClass, hDlg);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->initialised);
  EXPECT_EQ(g_live, 1);
  EXPECT_TRUE(win16::IsDialogWindow(hDlg));
  EXPECT_NE(win16::GetDialogFont(hDlg), 0);
  DestroyWindow(hDlg);
  EXPECT_EQ(win16::FindState(g_boxClass, hDlg), nullptr);
  EXPECT_FALSE(win16::IsDialogWindow(hDlg));
  ExpectNothingLeft();
}

TEST_F(DialogStateTest, StateGoesWhenWmDestroyNeverReachesTheProcedure) {
  // A class that keeps WM_DESTROY to itself: the box is made and goes.
  HWND hDlg = CreateBoxDialog("DlgStateKeepsDestroy", 3);
  ASSERT_NE(hDlg, 0);
  EXPECT_EQ(g_live, 1);
  DestroyWindow(hDlg);
  EXPECT_FALSE(IsWindow(hDlg));
  ExpectNothingLeft();
  // A class that refuses WM_NCCREATE after the states were made: no box.
  g_seedAtInit = 0;
  EXPECT_EQ(CreateBoxDialog("DlgStateRefuses", 4), 0);
  EXPECT_EQ(g_seedAtInit, 0);
  ExpectNothingLeft();
}

TEST_F(DialogStateTest, HundredBoxesLeaveNothingBehind) {
  win16::DialogTemplate tmpl = Template("");
  for (int i = 1; i <= 100; ++i) {
    int seed = -i; // ends itself with i
    ASSERT_EQ(
        win16::DialogBoxIndirectParam(
            1, &tmpl, 0, win16::StateDlgProc<Box, g_boxClass>, (LPARAM)&seed),
        i);
    HWND modeless = CreateBoxDialog(i % 2 ? "" : "DlgStateKeepsDestroy", i);
    ASSERT_NE(modeless, 0);
    DestroyWindow(modeless);
  }
  ExpectNothingLeft();
}

} // namespace
