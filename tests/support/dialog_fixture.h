// dialog_fixture.h - what the dialog, button, menu and message box tests
// share: a headless screen, a main window class that logs its messages,
// an About-like dialog procedure, and a runner that drives nested loops
// step by step.
#pragma once

#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct LoggedMessage {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Class of the test main window; its procedure logs every message.
#define TEST_MAIN_CLASS "DlgTestMain"

// What the test main window does besides logging.
struct MainBehaviour {
  bool checkRadios = true; // WM_COMMAND 103..107: CheckRadioButton
  HBRUSH ctlBrush  = 0;    // WM_CTLCOLOR answer; 0: LTGRAY_BRUSH
  COLORREF ctlBk   = RGB(192, 192, 192);
};

extern std::vector<LoggedMessage> g_mainLog;
extern MainBehaviour g_main;
extern HWND g_mainCreateSawControl; // GetDlgItem(108) inside WM_CREATE
extern LPARAM g_mainCreateParam;    // lpCreateParams seen in WM_CREATE

int CountLogged(UINT msg);
const LoggedMessage *LastLogged(UINT msg);

// The About-like dialog procedure: light grey everywhere, red title,
// EndDialog(wParam) on IDOK and IDCANCEL.
BOOL TestAboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
extern HWND g_aboutWindow; // the box while it is open

class DialogTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the main window from TESTMAIN, shown unless told otherwise.
  HWND CreateMain(bool show = true);

  // Delivers pending messages through IsDialogMessage(dlg).
  void Pump(HWND dlg);

  // Runs a message loop on `dlg` (0: none) whose idle times run the steps
  // one by one; after the last step the loop ends.
  void RunSteps(HWND dlg, std::vector<std::function<void()>> steps);

  HWND main_ = 0;
};

// Screen position of the centre of a window.
POINT CenterOf(HWND hwnd);
// A control's rectangle in its parent's client coordinates.
RECT RectInParent(HWND hwnd);
// The dialog base units the template's font gives, by the documented rule;
// templates without DS_3DLOOK have a bold font.
void ExpectedBaseUnits(const char *face, int points, int *bx, int *by,
                       int weight = FW_BOLD);
