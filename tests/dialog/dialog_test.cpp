// dialog_test.cpp - the dialog manager, STATIC and BUTTON on the program's
// two templates: placement in dialog units, keyboard, clicks, control
// colours, modal loops and clean-up.
#include "dialog_fixture.h"
#include "dialog/dialog.h"

#include <cstring>
#include <string>

namespace {

// Drives dialogs made from templates and checks what they leave behind: logged messages, focus,
// check marks, window rectangles, pixels and object counts. Most tests build the main window with
// CreateMain, send it input or messages, call Pump so that queued input is handled, and then read
// the window or g_mainLog. A modal box does not return until it ends, so those tests hand RunSteps
// a list in which one step opens the box and later steps run inside its loop. Tests clear
// g_mainLog where earlier messages would blur a count.
TEST_F(DialogTest, MainTemplateBecomesHiddenWindowOfItsClass) {
  HWND hwnd = CreateMain(false);
  ASSERT_NE(hwnd, 0);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  char name[32];
  GetClassName(hwnd, name, sizeof name);
  EXPECT_STREQ(name, TEST_MAIN_CLASS);
  // WM_CREATE came first, before any control existed, with the creation
  // parameter; WM_INITDIALOG came after the controls.
  ASSERT_FALSE(g_mainLog.empty());
  EXPECT_EQ(CountLogged(WM_CREATE), 1);
  EXPECT_EQ(g_mainCreateSawControl, 0);
  // The same value must reach both WM_CREATE and WM_INITDIALOG, so one creation parameter is
  // checked at two stages.
  EXPECT_EQ(g_mainCreateParam, 0x1234);
  ASSERT_NE(LastLogged(WM_INITDIALOG), nullptr);
  EXPECT_EQ(LastLogged(WM_INITDIALOG)->lParam, 0x1234);
  EXPECT_NE(GetDlgItem(hwnd, 108), 0);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(hwnd, 108)), 108);
  HWND label = GetWindow(hwnd, GW_CHILD);
  // A control with id -1 is reached by its place among the children: three steps from the first
  // child lead to the fourth.
  for (int i = 0; i < 3; ++i)
    label = GetWindow(label, GW_HWNDNEXT);
  EXPECT_EQ(GetDlgCtrlID(label), -1); // the "Output Resolution" text
  // Button 109 starts out disabled, so tests that want it to take the focus call EnableWindow
  // first.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, 109)));
}

TEST_F(DialogTest, ControlsStandAtTheirDialogUnitPlaces) {
  HWND hwnd = CreateMain(false);
  ASSERT_NE(hwnd, 0);
  int bx, by;
  // A horizontal dialog unit is a quarter of bx and a vertical one an eighth of by. With bx 6 and
  // by 13, control 108 at 128, 10 stands at 128 * 6 / 4 = 192 and 10 * 13 / 8 = 16.
  ExpectedBaseUnits("Helv", 8, &bx, &by);
  // The bold dialog font of 8 points is 13 pixels high and 6 to 7 wide.
  EXPECT_GE(bx, 5);
  EXPECT_LE(bx, 7);
  EXPECT_GE(by, 12);
  EXPECT_LE(by, 15);

  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 204 * bx / 4);
  EXPECT_EQ(client.bottom, 138 * by / 8);

  struct Place {
    int id, x, y, cx, cy;
  } const places[] = {
      {102, 8, 10, 112, 8},    {110, 8, 18, 112, 112}, {108, 128, 10, 68, 14},
      {111, 128, 40, 68, 68},  {103, 134, 45, 56, 10}, {107, 134, 93, 56, 10},
      {109, 128, 116, 68, 14},
  };
  for (const Place &p : places) {
    SCOPED_TRACE(p.id);
    RECT rc = RectInParent(GetDlgItem(hwnd, p.id));
    // Place and size are converted separately, each rounded down. With by 13, control 108 has top
    // 16 and height 14 * 13 / 8 = 22, so its bottom is 38.
    EXPECT_EQ(rc.left, p.x * bx / 4);
    EXPECT_EQ(rc.top, p.y * by / 8);
    EXPECT_EQ(rc.right - rc.left, p.cx * bx / 4);
    EXPECT_EQ(rc.bottom - rc.top, p.cy * by / 8);
  }
  RECT mapped;
  SetRect(&mapped, 128, 10, 196, 24);
  // MapDialogRect converts the four edges, not a size. With by 13 the bottom edge 24 becomes 39,
  // one pixel more than the top and height of control 108 add up to.
  MapDialogRect(hwnd, &mapped);
  EXPECT_EQ(mapped.left, 128 * bx / 4);
  EXPECT_EQ(mapped.bottom, 24 * by / 8);
  // Without an owner the template's 0, 0 is the screen's corner.
  RECT win;
  GetWindowRect(hwnd, &win);
  EXPECT_EQ(win.left, 0);
  EXPECT_EQ(win.top, 0);
  // Controls were given the dialog font.
  HFONT font = (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0);
  EXPECT_NE(font, 0);
  EXPECT_EQ((HFONT)SendDlgItemMessage(hwnd, 108, WM_GETFONT, 0, 0), font);
}

TEST_F(DialogTest, AboutTemplateStandsRelativeToItsOwner) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  // Moving the owner away from the corner makes a place counted from the owner differ from one
  // counted from the screen.
  SetWindowPos(hwnd, 0, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  int bx, by;
  ExpectedBaseUnits("MS Sans Serif", 8, &bx, &by);
  RECT about{};
  POINT ownerOrigin{0, 0};
  ClientToScreen(hwnd, &ownerOrigin);
  // The start value -5 is neither IDOK, IDCANCEL nor the -1 of a failed DialogBox, so a result
  // that was never written shows up.
  int result                               = -5;
  std::vector<std::function<void()>> steps = {
      [&] { result = DialogBox(1, "TestAbout", hwnd, TestAboutProc); },
  };
  // DialogBox runs inside the first step; its own idle times continue here.
  steps.push_back([&] {
    ASSERT_NE(g_aboutWindow, 0);
    GetWindowRect(g_aboutWindow, &about);
    TestKeyPress(VK_RETURN);
  });
  // Returns only once the box has ended, which is why the last step presses Enter; the rectangle
  // was copied while the window still existed.
  RunSteps(hwnd, steps);
  EXPECT_EQ(result, IDOK);
  // The offset counts from the owner's client corner, not its window corner, and uses the base
  // units of the box's own font rather than those of the main window.
  EXPECT_EQ(about.left, ownerOrigin.x + 96 * bx / 4);
  EXPECT_EQ(about.top, ownerOrigin.y + 64 * by / 8);
}

TEST_F(DialogTest, TabWalksThePushButtonsOnly) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108), shrink = GetDlgItem(hwnd, 109);
  EXPECT_EQ(GetFocus(), select); // the first tab stop
  // "Shrink/Expand" is disabled: Tab stays on the one button left.
  TestKeyPress(VK_TAB);
  Pump(hwnd);
  EXPECT_EQ(GetFocus(), select);

  EnableWindow(shrink, TRUE);
  // With two tab stops each move also tests the wrap: Tab goes to shrink and round to select, then
  // Shift+Tab wraps back to shrink and returns to select.
  struct Step {
    BOOL shift;
    HWND expected;
  } const steps[] = {
      {FALSE, shrink}, {FALSE, select}, {TRUE, shrink}, {TRUE, select}};
  for (const Step &s : steps) {
    TestKeyPressWith(VK_TAB, s.shift, FALSE, FALSE);
    Pump(hwnd);
    EXPECT_EQ(GetFocus(), s.expected);
  }
  EXPECT_EQ(GetNextDlgTabItem(hwnd, select, FALSE), shrink);
  EXPECT_EQ(GetNextDlgTabItem(hwnd, select, TRUE), shrink);
  // A start of 0 means no current control, and the search then gives the first tab stop.
  EXPECT_EQ(GetNextDlgTabItem(hwnd, 0, FALSE), select);
}

TEST_F(DialogTest, PlainRadioButtonsOnlyNotify) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  // With this switch off the window leaves the marks alone, so a mark on 104 could only come from
  // the button itself.
  g_main.checkRadios = false;
  HWND r800          = GetDlgItem(hwnd, 104);
  POINT pt           = CenterOf(r800);
  TestClick(pt.x, pt.y);
  Pump(hwnd);
  const LoggedMessage *cmd = LastLogged(WM_COMMAND);
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->wParam, 104);
  // In a 16-bit WM_COMMAND the low word of lParam is the control's handle and the high word the
  // notification code.
  EXPECT_EQ(cmd->lParam, MAKELPARAM(r800, BN_CLICKED));
  EXPECT_EQ(IsDlgButtonChecked(hwnd, 104), 0u);

  // The window's own CheckRadioButton sets the mark and clears the rest.
  g_main.checkRadios = true;
  // Marking 106 beforehand gives the click something to clear; without it the loop would pass even
  // if old marks were left standing.
  CheckDlgButton(hwnd, 106, 1);
  TestClick(pt.x, pt.y);
  Pump(hwnd);
  for (int id = 103; id <= 107; ++id)
    EXPECT_EQ(IsDlgButtonChecked(hwnd, id), id == 104 ? 1u : 0u) << id;
}

TEST_F(DialogTest, PressReleasedOutsideIsNoClick) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108);
  POINT pt    = CenterOf(select);
  TestMouseDown(0, pt.x, pt.y);
  Pump(hwnd);
  EXPECT_TRUE(SendMessage(select, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The mouse button is still down here. Leaving the control's area must drop the pushed look
  // before the release decides whether it was a click.
  TestMouseMove(pt.x + 200, pt.y + 100);
  Pump(hwnd);
  EXPECT_FALSE(SendMessage(select, BM_GETSTATE, 0, 0) & BST_PUSHED);
  TestMouseUp(0, pt.x + 200, pt.y + 100);
  Pump(hwnd);
  EXPECT_EQ(LastLogged(WM_COMMAND), nullptr);
  // A full click afterwards shows that the abandoned press left no state behind that would swallow
  // the next one.
  TestClick(pt.x, pt.y);
  Pump(hwnd);
  ASSERT_NE(LastLogged(WM_COMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_COMMAND)->lParam, MAKELPARAM(select, BN_CLICKED));
}

TEST_F(DialogTest, KeysOfTheMainWindow) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108), radio = GetDlgItem(hwnd, 103);
  struct Case {
    int vk;
    HWND focus;
    WPARAM id;
  } const cases[] = {
      {VK_ESCAPE, select, IDCANCEL}, // Esc is Cancel
      {VK_RETURN, radio, IDOK},      // no default button: Enter is IDOK
      {VK_RETURN, select, 108},      // Enter presses a focused push button
      {VK_SPACE, select, 108},       // and so does Space
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vk);
    SetFocus(c.focus);
    // Cleared after SetFocus, so that messages caused by the focus change or by the case before do
    // not enter the count of exactly one WM_COMMAND.
    g_mainLog.clear();
    TestKeyPress(c.vk);
    Pump(hwnd);
    ASSERT_NE(LastLogged(WM_COMMAND), nullptr);
    EXPECT_EQ(LastLogged(WM_COMMAND)->wParam, c.id);
    EXPECT_EQ(CountLogged(WM_COMMAND), 1);
  }
}

TEST_F(DialogTest, ControlColourAnswersPaintTheBackgrounds) {
  // The answer to WM_CTLCOLOR is set before the window is created, so that its first painting
  // already uses it.
  g_main.ctlBrush = CreateSolidBrush(RGB(0, 128, 0));
  g_main.ctlBk    = RGB(0, 128, 0);
  HWND hwnd       = CreateMain();
  ASSERT_NE(hwnd, 0);
  // The dialog's own background comes from WM_CTLCOLOR with CTLCOLOR_DLG.
  EXPECT_EQ(TestPixelToColorRef(TestGetClientPixel(hwnd, 2, 2)),
            RGB(0, 128, 0));
  bool sawDlg = false, sawStatic = false, sawBtn = false;
  for (const LoggedMessage &m : g_mainLog) {
    if (m.msg != WM_CTLCOLOR)
      continue;
    // The high word of lParam tells the kind of control and the low word is its window; for
    // CTLCOLOR_DLG that window is the dialog itself.
    sawDlg |= HIWORD(m.lParam) == CTLCOLOR_DLG && LOWORD(m.lParam) == hwnd;
    sawStatic |= HIWORD(m.lParam) == CTLCOLOR_STATIC &&
                 LOWORD(m.lParam) == GetDlgItem(hwnd, 102);
    sawBtn |= HIWORD(m.lParam) == CTLCOLOR_BTN &&
              LOWORD(m.lParam) == GetDlgItem(hwnd, 103);
  }
  EXPECT_TRUE(sawDlg);
  EXPECT_TRUE(sawStatic);
  EXPECT_TRUE(sawBtn);
  // Where the text does not reach, the static and the radio button show
  // the brush that came back.
  for (int id : {102, 110, 103}) {
    SCOPED_TRACE(id);
    RECT rc = RectInParent(GetDlgItem(hwnd, id));
    // Samples a pixel near the bottom right corner, where the short labels have no ink and only
    // background can show.
    EXPECT_EQ(TestPixelToColorRef(
                  TestGetClientPixel(hwnd, rc.right - 2, rc.bottom - 1)),
              RGB(0, 128, 0));
  }
  // The static's text itself is drawn in the DC's text colour.
  SetDlgItemText(hwnd, 102, "WWWWWWWW");
  Pump(hwnd);
  RECT rc    = RectInParent(GetDlgItem(hwnd, 102));
  bool inked = false;
  for (int y = rc.top; y < rc.bottom && !inked; ++y)
    for (int x = rc.left; x < rc.left + 40; ++x)
      if (TestPixelToColorRef(TestGetClientPixel(hwnd, x, y)) == RGB(0, 0, 0))
        inked = true;
  EXPECT_TRUE(inked);
}

TEST_F(DialogTest, PushButtonLooks) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108);
  RECT rc     = RectInParent(select);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Takes coordinates inside the button and reads the client pixel there. It reads what is already
  // drawn, so Pump must have run after a change.
  auto at = [&](int x, int y) {
    return TestPixelToColorRef(
        TestGetClientPixel(hwnd, rc.left + x, rc.top + y));
  };
  struct Pixel {
    int x, y;
    COLORREF color;
    const char *what;
  };
  // Not focused, not pressed.
  SetFocus(hwnd);
  // Focus on a radio button takes the default look away from the push button; otherwise the second
  // row would not be the white bevel.
  SetFocus(GetDlgItem(hwnd, 103));
  Pump(hwnd);
  // The expected edges from outside in: one black outline pixel, then one white bevel pixel at the
  // top and left, or two grey shadow rows at the bottom.
  const Pixel normal[] = {
      {0, 0, RGB(192, 192, 192), "corner shows the parent brush"},
      {w / 2, 0, RGB(0, 0, 0), "outline"},
      {0, h / 2, RGB(0, 0, 0), "outline"},
      {w / 2, 1, RGB(255, 255, 255), "bevel top"},
      {1, h / 2, RGB(255, 255, 255), "bevel left"},
      {w / 2, h - 2, RGB(128, 128, 128), "shadow"},
      {w / 2, h - 3, RGB(128, 128, 128), "shadow, second row"},
      {w - 2, h / 2, RGB(128, 128, 128), "shadow right"},
      {3, 3, RGB(192, 192, 192), "face"},
  };
  for (const Pixel &p : normal)
    EXPECT_EQ(at(p.x, p.y), p.color) << p.what;
  // BM_SETSTATE gives the pressed look without any mouse input, so neither capture nor a click is
  // involved.
  SendMessage(select, BM_SETSTATE, 1, 0);
  Pump(hwnd);
  EXPECT_EQ(at(w / 2, h - 2), RGB(192, 192, 192)) << "pressed: no shadow";
  EXPECT_EQ(at(w / 2, 1), RGB(128, 128, 128)) << "pressed: thin top line";
  // The button is released before its style changes, since the pressed look would leave row 1 grey
  // instead of showing the black of the thicker outline.
  SendMessage(select, BM_SETSTATE, 0, 0);
  SendMessage(select, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  Pump(hwnd);
  EXPECT_EQ(at(w / 2, 1), RGB(0, 0, 0)) << "default: thicker outline";
}

TEST_F(DialogTest, DefaultLookFollowsTheFocusedPushButton) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108), shrink = GetDlgItem(hwnd, 109);
  EnableWindow(shrink, TRUE);
  SetFocus(select);
  EXPECT_EQ(SendMessage(select, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
            DLGC_DEFPUSHBUTTON);
  // Moving from one push button to the other must change both: the new one reports itself as
  // default and the old one gives that up.
  SetFocus(shrink);
  EXPECT_TRUE(SendMessage(shrink, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(SendMessage(select, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
  // Enter presses the focused push button.
  g_mainLog.clear();
  TestKeyPress(VK_RETURN);
  Pump(hwnd);
  ASSERT_NE(LastLogged(WM_COMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_COMMAND)->wParam, 109);
  // Leaving the push buttons gives the (absent) default its look back.
  SetFocus(GetDlgItem(hwnd, 103));
  EXPECT_TRUE(SendMessage(shrink, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
}

TEST_F(DialogTest, AutomaticControlsAndMnemonics) {
  int result                               = -5;
  // Filled by the first step inside the box. The lambdas capture it by reference, so they see the
  // handle although they are made while it is still 0.
  HWND box                                 = 0;
  std::vector<std::function<void()>> steps = {
      [&] { result = DialogBox(1, "TestAuto", 0, TestAboutProc); },
  };
  auto checked = [&](int id) { return IsDlgButtonChecked(box, id); };
  // From here each step first checks what the previous step's input did and then sends the next
  // input, so the order of the steps matters.
  steps.push_back([&] {
    box = g_aboutWindow;
    ASSERT_NE(box, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(box, 201));
    TestKeyPress(VK_DOWN); // an automatic radio button is chosen by arrows
  });
  steps.push_back([&] {
    EXPECT_EQ(GetFocus(), GetDlgItem(box, 202));
    EXPECT_EQ(checked(202), 1u);
    TestKeyPress(VK_UP);
  });
  steps.push_back([&] {
    EXPECT_EQ(checked(201), 1u);
    EXPECT_EQ(checked(202), 0u);
    // From 201, the first of the group, Up must go round to 203, the last, and move the mark along
    // with the focus.
    TestKeyPress(VK_UP); // wraps inside the group
  });
  steps.push_back([&] {
    EXPECT_EQ(GetFocus(), GetDlgItem(box, 203));
    EXPECT_EQ(checked(203), 1u);
    EXPECT_EQ(checked(201), 0u);
    TestKeyPress('C'); // the mnemonic of "&Check" toggles it
  });
  steps.push_back([&] {
    EXPECT_EQ(checked(204), 1u);
    EXPECT_EQ(GetFocus(), GetDlgItem(box, 204));
    // The letter alone set the mark in the step before; with Alt the same mnemonic must toggle it
    // back to 0.
    TestKeyPressWith('C', FALSE, FALSE, TRUE); // with Alt as well
  });
  steps.push_back([&] {
    EXPECT_EQ(checked(204), 0u);
    TestKeyPress('N'); // a static's mnemonic focuses the control after it
  });
  steps.push_back([&] {
    EXPECT_EQ(GetFocus(), GetDlgItem(box, IDCANCEL));
    POINT pt = CenterOf(GetDlgItem(box, 202));
    TestClick(pt.x, pt.y);
  });
  steps.push_back([&] {
    EXPECT_EQ(checked(202), 1u);
    EXPECT_EQ(checked(203), 0u);
    // The low word holds the default id and the high word DC_HASDEFID, which tells a real answer
    // from the 0 of a dialog without a default.
    EXPECT_EQ(SendMessage(box, DM_GETDEFID, 0, 0),
              MAKELRESULT(IDOK, DC_HASDEFID));
    TestKeyPress('A'); // "&Apply" is clicked, not an end of the box
  });
  steps.push_back([&] {
    EXPECT_TRUE(IsWindow(box));
    TestKeyPress(VK_ESCAPE);
  });
  RunSteps(0, steps);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(IsWindow(box));
}

// Each way of closing the About-like box, with what it returns.
TEST_F(DialogTest, ModalBoxEndsByEachRoute) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  struct Route {
    const char *name;
    std::function<void()> act;
    int result;
  } const routes[] = {
      {"Enter", [] { TestKeyPress(VK_RETURN); }, IDOK},
      {"Esc", [] { TestKeyPress(VK_ESCAPE); }, IDCANCEL},
      {"Space on OK", [] { TestKeyPress(VK_SPACE); }, IDOK},
      {"click on OK",
       [] {
         // The button is looked up when the step runs, because the box does not exist yet while
         // the table is being built.
         POINT pt = CenterOf(GetDlgItem(g_aboutWindow, IDOK));
         TestClick(pt.x, pt.y);
       },
       IDOK},
      {"Close command",
       [] { PostMessage(g_aboutWindow, WM_SYSCOMMAND, SC_CLOSE, 0); },
       IDCANCEL},
      {"Alt+F4", [] { TestKeyPressWith(VK_F4, FALSE, FALSE, TRUE); }, IDCANCEL},
  };
  for (const Route &r : routes) {
    SCOPED_TRACE(r.name);
    int result = -5;
    RunSteps(
        hwnd,
        {
            [&] { result = DialogBox(1, "TestAbout", hwnd, TestAboutProc); },
            [&] {
              ASSERT_NE(g_aboutWindow, 0);
              // The Space route depends on OK holding the focus, so this is checked before the
              // route acts.
              EXPECT_EQ(GetFocus(), GetDlgItem(g_aboutWindow, IDOK));
              r.act();
            },
        });
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(g_aboutWindow, 0);
    // Ending the box must enable the owner again by every route, or the next one would start with
    // a dead owner.
    EXPECT_TRUE(IsWindowEnabled(hwnd));
  }
}

TEST_F(DialogTest, ModalBoxDisablesItsOwnerWhichStillRepaints) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  int paintsBefore = 0, result = -5;
  bool enabledInside = true;
  RunSteps(hwnd,
           {
               [&] { result = DialogBox(1, "TestAbout", hwnd, TestAboutProc); },
               [&] {
                 enabledInside = IsWindowEnabled(hwnd) != 0;
                 // The count is taken before the owner is invalidated, so a higher count in the
                 // next step proves that it was painted while the box was open.
                 paintsBefore  = CountLogged(WM_PAINT);
                 InvalidateRect(hwnd, nullptr, TRUE);
               },
               [&] {
                 EXPECT_GT(CountLogged(WM_PAINT), paintsBefore);
                 // Input to the disabled owner does nothing.
                 g_mainLog.clear();
                 POINT pt = CenterOf(GetDlgItem(hwnd, 104));
                 // The click lands on the owner's radio button 104; the next step expects neither
                 // a command nor a mark from it.
                 TestClick(pt.x, pt.y);
               },
               [&] {
                 EXPECT_EQ(LastLogged(WM_COMMAND), nullptr);
                 EXPECT_EQ(IsDlgButtonChecked(hwnd, 104), 0u);
                 TestKeyPress(VK_RETURN);
               },
           });
  EXPECT_FALSE(enabledInside);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(DialogTest, HundredOpeningsLeaveNothingBehind) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  // Opens and closes the box n times. Each DialogBox step is followed by an Esc step that ends it,
  // so n openings take 2 * n steps in strict pairs.
  auto cycles = [&](int n) {
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < n; ++i) {
      steps.push_back([&] { DialogBox(1, "TestAbout", hwnd, TestAboutProc); });
      steps.push_back([] { TestKeyPress(VK_ESCAPE); });
    }
    RunSteps(hwnd, steps);
  };
  // One opening first, so that lazily made stock objects are not counted.
  cycles(1);
  TESTCOUNTS before{}, after{};
  TestGetCounts(&before);
  // Even one object lost per opening would make the counts differ by 100, so the comparisons below
  // ask for exact equality.
  cycles(100);
  TestGetCounts(&after);
  EXPECT_EQ(after.windows, before.windows);
  EXPECT_EQ(after.gdiObjects, before.gdiObjects);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_EQ(after.dcs, before.dcs);
}

TEST_F(DialogTest, DefaultAndFocusMessages) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108), shrink = GetDlgItem(hwnd, 109);
  // The template names no default button, so the answer is 0, without DC_HASDEFID.
  EXPECT_EQ(SendMessage(hwnd, DM_GETDEFID, 0, 0), 0);
  SendMessage(hwnd, DM_SETDEFID, 109, 0);
  EXPECT_EQ(SendMessage(hwnd, DM_GETDEFID, 0, 0),
            MAKELRESULT(109, DC_HASDEFID));
  // The low four bits of a button's style hold its type; DM_SETDEFID must have changed the style
  // of 109 as well as the stored id.
  EXPECT_EQ(GetWindowLong(shrink, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EnableWindow(shrink, TRUE);
  // With lParam 0 the message moves to the next tab stop, here from 108 to 109. With a nonzero
  // lParam, as in the next call, wParam is the control to focus.
  SendMessage(hwnd, WM_NEXTDLGCTL, 0, 0);
  EXPECT_EQ(GetFocus(), shrink);
  SendMessage(hwnd, WM_NEXTDLGCTL, (WPARAM)select, 1);
  EXPECT_EQ(GetFocus(), select);
  // WM_CLOSE of a dialog is posted as Cancel.
  g_mainLog.clear();
  // Cancel is only posted, so nothing is logged until Pump runs, and the dialog itself must
  // survive the call.
  DefDlgProc(hwnd, WM_CLOSE, 0, 0);
  Pump(hwnd);
  ASSERT_NE(LastLogged(WM_COMMAND), nullptr);
  EXPECT_EQ(LastLogged(WM_COMMAND)->wParam, IDCANCEL);
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(DialogTest, DestroyingTheFocusedControl) {
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, 0);
  HWND select = GetDlgItem(hwnd, 108);
  EXPECT_EQ(GetFocus(), select);
  DestroyWindow(select);
  EXPECT_EQ(GetDlgItem(hwnd, 108), 0);
  HWND focus = GetFocus();
  // The focus may land on the dialog or on another child, but it must not stay on the destroyed
  // window or leave the dialog.
  EXPECT_TRUE(focus == hwnd || IsChild(hwnd, focus));
  // Keys still work, with nothing left to tab to.
  TestKeyPress(VK_TAB);
  Pump(hwnd);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindow(select));
}

TEST_F(DialogTest, ItemTextAndNumbers) {
  HWND hwnd = CreateMain(false);
  ASSERT_NE(hwnd, 0);
  char buf[64];
  SetDlgItemText(hwnd, 102, "ARCHES.BMP (640 x 480)");
  EXPECT_EQ(GetDlgItemText(hwnd, 102, buf, sizeof buf), 22);
  EXPECT_STREQ(buf, "ARCHES.BMP (640 x 480)");
  // The size includes the closing zero, so 7 bytes hold the 6 characters of "ARCHES".
  EXPECT_EQ(GetDlgItemText(hwnd, 102, buf, 7), 6);
  EXPECT_STREQ(buf, "ARCHES");
  // A control that does not exist gives length 0 and must also empty the buffer, which still holds
  // "ARCHES" from the call before.
  EXPECT_EQ(GetDlgItemText(hwnd, 999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");

  // Values are 16 bits wide. Signed "-5" comes back as 65536 - 5 = 0xFFFB, 65535 is the largest
  // unsigned number, and 32768 is one too many for a signed one. Blanks around a number are
  // allowed, letters after it are not, and each failure gives 0.
  struct Case {
    const char *text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } const cases[] = {
      {"123", FALSE, TRUE, 123},     {"  42  ", FALSE, TRUE, 42},
      {"-5", TRUE, TRUE, 0xFFFB},    {"-5", FALSE, FALSE, 0},
      {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},
      {"32768", TRUE, FALSE, 0},     {"12a", FALSE, FALSE, 0},
      {"", FALSE, FALSE, 0},         {"99999999999999", FALSE, FALSE, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(hwnd, 102, c.text);
    // 7 is neither TRUE nor FALSE, so the check also proves that the call wrote its answer.
    BOOL ok    = 7;
    UINT value = GetDlgItemInt(hwnd, 102, &ok, c.isSigned);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, c.value);
  }
  SetDlgItemInt(hwnd, 102, (UINT)-300, TRUE);
  GetDlgItemText(hwnd, 102, buf, sizeof buf);
  EXPECT_STREQ(buf, "-300");
  // Read as unsigned, 65000 stays 65000; read as a signed 16-bit number it would print as -536.
  SetDlgItemInt(hwnd, 102, 65000, FALSE);
  GetDlgItemText(hwnd, 102, buf, sizeof buf);
  EXPECT_STREQ(buf, "65000");
}

TEST_F(DialogTest, GroupWalkAndCheckRadioButton) {
  HWND hwnd = CreateMain(false);
  ASSERT_NE(hwnd, 0);
  HWND r640 = GetDlgItem(hwnd, 103), r800 = GetDlgItem(hwnd, 104);
  HWND screen = GetDlgItem(hwnd, 107);
  EXPECT_EQ(GetNextDlgGroupItem(hwnd, r640, FALSE), r800);
  // Backwards from the first button of the group leads to the last, and forwards from the last to
  // the first: the walk never leaves the group.
  EXPECT_EQ(GetNextDlgGroupItem(hwnd, r640, TRUE), screen);
  EXPECT_EQ(GetNextDlgGroupItem(hwnd, screen, FALSE), r640);
  // A disabled button is passed over, so the item after 103 becomes 105.
  EnableWindow(r800, FALSE);
  EXPECT_EQ(GetNextDlgGroupItem(hwnd, r640, FALSE), GetDlgItem(hwnd, 105));

  CheckRadioButton(hwnd, 103, 107, 107);
  for (int id = 103; id <= 107; ++id)
    EXPECT_EQ(IsDlgButtonChecked(hwnd, id), id == 107 ? 1u : 0u);
  // The second call must clear the mark the first one set on 107, since the whole range from 103
  // to 107 is gone through.
  CheckRadioButton(hwnd, 103, 107, 105);
  EXPECT_EQ(IsDlgButtonChecked(hwnd, 107), 0u);
  EXPECT_EQ(IsDlgButtonChecked(hwnd, 105), 1u);
  // Push buttons have no check mark to set.
  CheckDlgButton(hwnd, 108, 1);
  EXPECT_EQ(IsDlgButtonChecked(hwnd, 108), 0u);
}

// A window of a private class that centres itself on the screen in its
// WM_CREATE, from the rectangle GetWindowRect gives there.
RECT g_rectInCreate;
// Keeps the rectangle found in WM_CREATE for the test and moves the window by half the space left
// over: a window 300 wide on a 640 screen goes to (640 - 300) / 2 = 170. If the size still changed
// after this message, the window would end up off centre. WM_CREATE goes on to DefDlgProc like any
// other message.
LRESULT CentreSelfProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    g_rectInCreate = rc;
    int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    SetWindowPos(hwnd, 0, (GetSystemMetrics(SM_CXSCREEN) - cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - cy) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, WindowHasItsFinalSizeInWmCreateSoCentringIsExact) {
  WNDCLASS wc{};
  wc.lpfnWndProc   = CentreSelfProc;
  // DefDlgProc keeps its state for the dialog in these extra bytes, so a private class that uses
  // it must reserve them.
  wc.cbWndExtra    = DLGWINDOWEXTRA;
  wc.hInstance     = 1;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "DlgTestCentre";
  RegisterClass(&wc); // FALSE when an earlier test registered it
  // No dialog procedure is given; the centring comes from the class's window procedure alone.
  HWND hwnd = CreateDialog(1, "TestCentre", 0, nullptr);
  ASSERT_NE(hwnd, 0);
  int bx, by;
  ExpectedBaseUnits("Helv", 8, &bx, &by);
  RECT client, window;
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &window);
  EXPECT_EQ(client.right, 204 * bx / 4);
  EXPECT_EQ(client.bottom, 138 * by / 8);
  // The size seen in WM_CREATE is the final one...
  EXPECT_EQ(g_rectInCreate.right - g_rectInCreate.left,
            window.right - window.left);
  EXPECT_EQ(g_rectInCreate.bottom - g_rectInCreate.top,
            window.bottom - window.top);
  // ... so the window stands exactly in the middle of the 640 x 480 screen.
  EXPECT_EQ(window.left, (640 - (window.right - window.left)) / 2);
  EXPECT_EQ(window.top, (480 - (window.bottom - window.top)) / 2);
  // This window was not made by CreateMain, so the test destroys it itself.
  DestroyWindow(hwnd);
}

TEST_F(DialogTest, MissingTemplateFails) {
  // The two calls report failure differently: CreateDialog with a 0 handle, DialogBox with -1,
  // since 0 could be a box's own result.
  EXPECT_EQ(CreateDialog(1, "NoSuchTemplate", 0, nullptr), 0);
  EXPECT_EQ(DialogBox(1, "NoSuchTemplate", 0, TestAboutProc), -1);
  // The template itself is found here, but its one control asks for a class that is not
  // registered.
  win16::ControlTemplate bad[] = {
      {"x", 5, "NOSUCHCLASS", WS_CHILD, 0, 0, 10, 10}};
  win16::DialogTemplate tmpl{"t", WS_POPUP, 0, 0,  50, 50, "",
                             "",  "x",      0, "", 1,  bad};
  TESTCOUNTS before{}, after{};
  TestGetCounts(&before);
  EXPECT_EQ(win16::CreateDialogIndirectParam(1, &tmpl, 0, nullptr, 0), 0);
  TestGetCounts(&after);
  // A failed control must take the whole dialog down with it; an equal window count shows that no
  // half-built window stays.
  EXPECT_EQ(after.windows, before.windows);
}

} // namespace
