// listbox_test.cpp - the LISTBOX control: the item messages and their
// errors, sorting, keys and mouse with their notifications, scrolling.
#include "window_fixture.h"

#include <string>
#include <vector>

using namespace wintest;

namespace {

// Id of the list box under test, by which Count() finds its notifications. The boxes a test makes
// one after another reuse it.
const int kId = 9;

class ListBoxTest : public HeadlessTest {
protected:
  // Builds the parent and a box, and adds the items by LB_ADDSTRING, so LBS_SORT puts them in its
  // own order. The counts are cleared last. The focus is not set here: tests that press keys call
  // SetFocus themselves.
  HWND Make(DWORD style, const std::vector<std::string> &items, int cy = 100) {
    MakeParent();
    HWND lb = MakeControl("LISTBOX", WS_BORDER | style, kId, 10, 10, 150, cy);
    for (const std::string &s : items)
      SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    TestPumpMessages();
    Clear();
    return lb;
  }
  // Gives LB_ERR, which is -1, when nothing is selected.
  static int Sel(HWND lb) { return (int)SendMessage(lb, LB_GETCURSEL, 0, 0); }
};

// Numbering from 100 keeps every label at three digits up to 900 items, so that their order as
// text is also their order as numbers.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i)
    v.push_back("item " + std::to_string(100 + i));
  return v;
}

TEST_F(ListBoxTest, SortedAndUnsortedInsertion) {
  HWND sorted = Make(LBS_SORT, {});
  // The result is the index where the string landed: "pear" alone at 0, "Apple" before it at 0,
  // "banana" between them at 1.
  EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM) "pear"), 0);
  EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM) "Apple"), 0);
  EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM) "banana"), 1);
  EXPECT_EQ(ListItems(sorted),
            (std::vector<std::string>{"Apple", "banana", "pear"}));
  DestroyWindow(sorted);

  // Calls MakeControl directly, because the parent made by the first Make() is still there.
  HWND plain = MakeControl("LISTBOX", WS_BORDER, kId, 10, 10, 150, 100);
  SendMessage(plain, LB_ADDSTRING, 0, (LPARAM) "pear");
  SendMessage(plain, LB_ADDSTRING, 0, (LPARAM) "Apple");
  EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 1, (LPARAM) "fig"), 1);
  // Here -1 means append: after "pear", "fig" and "Apple" the new item gets index 3.
  EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "kiwi"),
            3);
  EXPECT_EQ(ListItems(plain),
            (std::vector<std::string>{"pear", "fig", "Apple", "kiwi"}));
}

TEST_F(ListBoxTest, ItemMessagesAndTheirErrors) {
  HWND lb = Make(0, {"alpha", "beta", "gamma"});
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
  // Lengths leave out the terminating null, so a buffer needs one byte more than this.
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 1, 0), 4);
  char buf[16];
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 2, (LPARAM)buf), 5);
  EXPECT_STREQ(buf, "gamma");
  // One past the last item, -1, and far outside. For these messages -1 is an error, although
  // LB_INSERTSTRING takes it as the end.
  for (WPARAM bad : {(WPARAM)3, (WPARAM)-1, (WPARAM)500}) {
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, bad, (LPARAM)buf), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, bad, 0), LB_ERR);
  }
  EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 1, 0x12345678), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 0x12345678);

  EXPECT_EQ(Sel(lb), LB_ERR); // nothing selected at first
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Sel(lb), 2);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 7, 0), LB_ERR);
  // A bad index is refused and also clears the selection: item 2 is no longer selected.
  EXPECT_EQ(Sel(lb), LB_ERR);

  // The selection follows its item when others come and go.
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  SendMessage(lb, LB_INSERTSTRING, 0, (LPARAM) "first");
  // An insertion at 0 pushes the selected "beta" from 1 to 2, and the deletion after it brings it
  // back to 1.
  EXPECT_EQ(Sel(lb), 2);
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(Sel(lb), 1);
  SendMessage(lb, LB_DELETESTRING, 1, 0);
  // This time the selected item itself was deleted, and no neighbour takes over the selection.
  EXPECT_EQ(Sel(lb), LB_ERR);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Count(kId, 0), 0); // messages from the program notify nothing
}

TEST_F(ListBoxTest, FindAndSelectStringByPrefix) {
  HWND lb = Make(0, {"Bitmaps", "apple", "bird", "Apricot"});
  // A start of -1 searches from the first item. Case is ignored: "b" finds "Bitmaps".
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "b"), 0);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 0, (LPARAM) "B"), 2);  // after 0
  // The search begins after item 2, passes "Apricot" at 3 and goes round to "Bitmaps" at 0.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 2, (LPARAM) "bi"), 0); // wraps
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "APR"), 3);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "zz"), LB_ERR);
  // Searches like LB_FINDSTRING and also selects the hit: "apple" at 1 comes before "Apricot" at
  // 3.
  EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "ap"), 1);
  EXPECT_EQ(Sel(lb), 1);
}

struct NavCase {
  const char *name;
  int vk;
  int wantSel;
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndNotify) {
  HWND lb = Make(LBS_NOTIFY | WS_VSCROLL, Numbered(30));
  SetFocus(lb);
  RECT rc;
  GetClientRect(lb, &rc);
  RECT item;
  SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&item);
  // Number of whole rows in view, worked out from the real row height, so the test does not depend
  // on the font.
  int rows = rc.bottom / (item.bottom - item.top);
  ASSERT_GT(rows, 2);
  // The order matters: each row starts from the selection the one before it left. Page Down goes
  // from 0 to the last row in view, so with 7 rows to item 6.
  const NavCase cases[] = {
      {"Down from nothing takes the first", VK_DOWN, 0},
      {"Down", VK_DOWN, 1},
      {"End", VK_END, 29},
      {"Down at the end stays", VK_DOWN, 29},
      {"Home", VK_HOME, 0},
      {"Up at the top stays", VK_UP, 0},
      {"Page Down", VK_NEXT, rows - 1},
      {"Page Up", VK_PRIOR, 0},
  };
  // Stands for "nothing selected", as LB_ERR does, so that the first Down counts as a change.
  int last = -1;
  for (const NavCase &c : cases) {
    Clear();
    TestKeyPress(c.vk);
    TestPumpMessages();
    EXPECT_EQ(Sel(lb), c.wantSel) << c.name;
    // A key that leaves the selection where it was, such as Down on the last item, must not
    // notify.
    EXPECT_EQ(Count(kId, LBN_SELCHANGE), c.wantSel != last ? 1 : 0) << c.name;
    // The selected item is always in view.
    int top = (int)SendMessage(lb, LB_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, c.wantSel) << c.name;
    // The items in view are top to top + rows - 1.
    EXPECT_GT(top + rows, c.wantSel) << c.name;
    last = c.wantSel;
  }
}

TEST_F(ListBoxTest, FirstLetterFindsTheNextItem) {
  HWND lb = Make(LBS_NOTIFY, {"apple", "banana", "cherry", "blueberry"});
  SetFocus(lb);
  TestTypeText("b");
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 1);
  TestTypeText("B");
  TestPumpMessages();
  // The search starts after the selected "banana", passes "cherry" and reaches "blueberry"; case
  // makes no difference.
  EXPECT_EQ(Sel(lb), 3);
  TestTypeText("b"); // wraps round
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 1);
  TestTypeText("z");
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 1);
  // Counted over the whole test: three letters moved the selection, and "z", which matches
  // nothing, did not.
  EXPECT_EQ(Count(kId, LBN_SELCHANGE), 3);
}

TEST_F(ListBoxTest, NoNotificationsWithoutLbsNotify) {
  HWND lb = Make(0, {"a", "b", "c"});
  SetFocus(lb);
  TestKeyPress(VK_DOWN);
  POINT pt = ItemCentre(lb, 2);
  TestDoubleClick(pt.x, pt.y);
  TestPumpMessages();
  // The box works as usual without LBS_NOTIFY. Down took item 0 and the double click item 2; only
  // the parent is not told.
  EXPECT_EQ(Sel(lb), 2);
  EXPECT_EQ(Count(kId, 0), 0);
}

TEST_F(ListBoxTest, ClickSelectsDoubleClickNotifiesDragFollows) {
  HWND lb  = Make(LBS_NOTIFY, {"zero", "one", "two", "three", "four"});
  POINT p1 = ItemCentre(lb, 1);
  TestClick(p1.x, p1.y);
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 1);
  // Make() did not set the focus, so it was the click that brought it.
  EXPECT_EQ(GetFocus(), lb);
  EXPECT_EQ(Count(kId, LBN_SELCHANGE), 1);
  EXPECT_EQ(Count(kId, LBN_DBLCLK), 0);

  POINT p3 = ItemCentre(lb, 3);
  TestDoubleClick(p3.x, p3.y);
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 3);
  EXPECT_EQ(Count(kId, LBN_DBLCLK), 1);

  // Dragging with the button down selects the item under the mouse.
  POINT p0 = ItemCentre(lb, 0), p4 = ItemCentre(lb, 4);
  TestMouseDown(0, p0.x, p0.y);
  TestMouseMove(p4.x, p4.y);
  TestMouseUp(0, p4.x, p4.y);
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 4);
  // Below the last item a click selects nothing new.
  RECT rc;
  // Window rectangle, because the test mouse takes screen coordinates. The five short rows end
  // above the point 3 pixels from the bottom.
  GetWindowRect(lb, &rc);
  Clear();
  TestClick(p0.x, rc.bottom - 3);
  TestPumpMessages();
  EXPECT_EQ(Sel(lb), 4);
  EXPECT_EQ(Count(kId, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, ScrollBarWheelAndTopIndex) {
  HWND lb = Make(LBS_NOTIFY | WS_VSCROLL, Numbered(30));
  // Set to -1, so that a range which was never filled in cannot pass for 0.
  int lo = -1, hi = -1;
  GetScrollRange(lb, SB_VERT, &lo, &hi);
  RECT rc, item;
  GetClientRect(lb, &rc);
  SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&item);
  int rows = rc.bottom / (item.bottom - item.top);
  EXPECT_EQ(lo, 0);
  // The range ends at the greatest top index and not at the last item: 30 items with 7 rows in
  // view give 23.
  EXPECT_EQ(hi, 30 - rows);

  // Selecting an item out of view scrolls it into view, and the scroll bar position must agree
  // with the top index.
  SendMessage(lb, LB_SETCURSEL, 20, 0);
  int top = (int)SendMessage(lb, LB_GETTOPINDEX, 0, 0);
  EXPECT_LE(top, 20);
  EXPECT_GT(top + rows, 20);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), top);

  // Back to the top, so that the positions after the wheel and the scroll messages can be given as
  // plain numbers.
  SendMessage(lb, LB_SETTOPINDEX, 0, 0);
  SetFocus(lb);
  POINT pt = CentreOf(lb);
  TestMouseWheel(pt.x, pt.y, -WHEEL_DELTA); // towards the user: down
  TestPumpMessages();
  // One wheel notch scrolls three rows, from 0 to 3; the line up after it gives 2.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 3);
  SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 30 - rows);
  // The thumb position is in the low word of lParam and is used as the top index at once, while
  // the thumb is still being dragged.
  SendMessage(lb, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(5, 0));
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 5);
  EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 99, 0), LB_ERR);
  EXPECT_EQ(Count(kId, LBN_SELCHANGE), 0); // scrolling selects nothing
}

TEST_F(ListBoxTest, SelectedItemIsNavyWithWhiteText) {
  HWND lb = Make(0, {"one", "two", "three"});
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  TestPumpMessages();
  RECT item;
  SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&item);
  int navy = 0, white = 0;
  for (int y = item.top; y < item.bottom; ++y)
    for (int x = item.left; x < item.right; ++x) {
      DWORD p = TestGetClientPixel(lb, x, y);
      if (p == 0x000080)
        ++navy;
      if (p == 0xFFFFFF)
        ++white;
    }
  // More than half of the row must be navy: it is the background, and only the letters interrupt
  // it.
  EXPECT_GT(navy, (item.right - item.left) * (item.bottom - item.top) / 2);
  EXPECT_GT(white, 5); // the text
  // The unselected item above has no navy.
  SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&item);
  for (int y = item.top; y < item.bottom; ++y)
    for (int x = item.left; x < item.right; ++x)
      ASSERT_NE(TestGetClientPixel(lb, x, y), 0x000080u);
}

// The height of a list box's rows, from its first item's rectangle.
int RowHeight(HWND lb) {
  // An empty list has no first item to measure; the message then gives LB_ERR and the height is
  // reported as 0.
  RECT item;
  if (SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&item) == LB_ERR)
    return 0;
  return item.bottom - item.top;
}

int ClientHeight(HWND hwnd) {
  // A client rectangle starts at 0, 0, so its bottom is the height.
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.bottom;
}

int WindowHeight(HWND hwnd) {
  // Screen coordinates, so the top has to be subtracted; the border is included.
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return rc.bottom - rc.top;
}

// A list box is shortened to a whole number of rows, unless its style
// says LBS_NOINTEGRALHEIGHT or it is not even one row high; it fits
// itself again after a change of size and of font.
TEST_F(ListBoxTest, IntegralHeight) {
  // Measures the row height and the border first. LBS_NOINTEGRALHEIGHT keeps the probe at the size
  // asked for.
  HWND probe = Make(LBS_NOINTEGRALHEIGHT, Numbered(1));
  int row    = RowHeight(probe);
  // The last case asks for a client height of row - 2, which must stay above zero.
  ASSERT_GT(row, 2);
  // Heights are asked for in window pixels but rows fill the client area; this is the difference
  // between the two.
  int border = WindowHeight(probe) - ClientHeight(probe);
  DestroyWindow(probe);
  struct Case {
    const char *what;
    DWORD style;
    int cy;       // asked for, window pixels
    // With rows of 16 and a border of 2, "half a row more" asks for 90: the client area is 88 and
    // is cut to 80. "One pixel short" asks for 65: 63 is cut to 48.
    int clientCy; // what the box has
  } const cases[] = {
      {"half a row more", 0, border + 5 * row + row / 2, 5 * row},
      {"whole rows already", 0, border + 3 * row, 3 * row},
      {"one pixel short of a row", 0, border + 4 * row - 1, 3 * row},
      {"no integral height", LBS_NOINTEGRALHEIGHT, border + 5 * row + 3,
       5 * row + 3},
      {"less than one row", 0, border + row - 2, row - 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb =
        MakeControl("LISTBOX", WS_BORDER | c.style, kId, 10, 10, 150, c.cy);
    for (const std::string &s : Numbered(20))
      SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    TestPumpMessages();
    EXPECT_EQ(ClientHeight(lb), c.clientCy);
    EXPECT_EQ(WindowHeight(lb), c.clientCy + border);
    // Every case uses the same id and place, so each box goes before the next is made.
    DestroyWindow(lb);
  }

  HWND lb = Make(0, Numbered(20), border + 6 * row);
  // The extra third of a row must be cut off again, as it is on creation.
  SetWindowPos(lb, 0, 0, 0, 150, border + 2 * row + row / 3,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ClientHeight(lb), 2 * row);
  // A taller font makes taller rows; the box fits them.
  LOGFONT lf{};
  // A negative height asks for the height of the characters themselves, here twice the old row, so
  // the rows must grow.
  lf.lfHeight = -2 * row;
  lstrcpy(lf.lfFaceName, "Helv");
  HFONT big = CreateFontIndirect(&lf);
  ASSERT_NE(big, 0);
  // Makes room before the font changes; in the two rows left from above a taller row would hardly
  // fit.
  SetWindowPos(lb, 0, 0, 0, 150, border + 7 * row, SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(lb, WM_SETFONT, (WPARAM)big, TRUE);
  int bigRow = RowHeight(lb);
  EXPECT_GT(bigRow, row);
  EXPECT_EQ(ClientHeight(lb) % bigRow, 0);
  // Integer division from left to right rounds down to whole tall rows: with row 16 and bigRow 36,
  // 112 / 36 is 3, and 3 * 36 = 108.
  EXPECT_EQ(ClientHeight(lb), 7 * row / bigRow * bigRow);
  // The box still uses the font, so it has to go before the font is deleted.
  DestroyWindow(lb);
  DeleteObject(big);
}

} // namespace
