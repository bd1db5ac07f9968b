// window_fixture.h - the headless screen for the tests of the controls,
// the caret, the clipboard and the file dialogs: a parent window that records
// the notifications it receives, and a script of steps run from the idle hook
// while a modal loop waits.
#pragma once

#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wintest {

// One WM_COMMAND a control sent to its parent.
struct Notification {
  int id;
  int code;
};

class HeadlessTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A visible top-level window whose procedure records WM_COMMAND.
  HWND MakeParent(int x = 20, int y = 20, int cx = 400, int cy = 300);
  // A child control of the parent.
  HWND MakeControl(LPCSTR cls, DWORD style, int id, int x, int y, int cx,
                   int cy, LPCSTR text = "");

  // The notifications with this id and code received since the last
  // Clear (0 code matches every code).
  int Count(int id, int code) const;
  void Clear();

  HWND parent_ = 0;
};

// The notifications of every parent made by MakeParent.
std::vector<Notification> &Received();
// The CTLCOLOR_ types of the WM_CTLCOLOR messages the parents received,
// and the brush they answer with (0: DefWindowProc's answer).
std::vector<int> &CtlColorTypes();
extern HBRUSH g_hbrCtlColor;

// Text of a window, of a list item, and every item of a list box.
std::string WindowText(HWND hwnd);
std::vector<std::string> ListItems(HWND list);
// The screen point at the middle of a window or of a list item.
POINT CentreOf(HWND hwnd);
POINT ItemCentre(HWND list, int index);
// Index of the list item with exactly this text, or -1.
int FindItem(HWND list, const std::string &text);
// The text of a window and of all its children, joined by '|'.
std::string AllText(HWND hwnd);

// Runs steps from the idle hook, one each time a loop waits for input.
// When the steps are done but a loop still waits, presses Esc a few
// times (a test that left a box open fails) and then gives up.
class Script {
public:
  void Step(std::function<void()> fn) { steps_.push_back(std::move(fn)); }
  void Install();
  void Remove();
  bool Finished() const { return next_ >= steps_.size(); }
  int Overruns() const { return overruns_; }

private:
  static void Hook(void *self);
  std::vector<std::function<void()>> steps_;
  size_t next_  = 0;
  int overruns_ = 0;
};

} // namespace wintest
