// paint_test.cpp - update regions, WM_PAINT / WM_ERASEBKGND, DCs, the
// frame drawn by DefWindowProc and the headless screen.
#include "testwnd.h"

using namespace testwnd;

namespace {

// The fixture adds nothing to Screen. It gives these tests a suite name of their own, while the
// window classes, the message log and the procedure override come from the shared test support.
class Paint : public Screen {};

// Globals outlive a single test: PaintIsClippedToTheUpdateRegion leaves this blue, so a test that
// checks the painted colour must set it first.
COLORREF g_paintColor = RGB(255, 0, 0);
// Holds the result of the last WM_PAINT that FillOnPaint handled. If no paint took place it still
// shows an older one, so pump messages before reading it.
PAINTSTRUCT g_lastPaint;
// While false, FillOnPaint answers WM_ERASEBKGND with 0, which means "not erased". A test that
// clears it must set it back.
bool g_eraseHandled = true;

// Fills the whole client area on every WM_PAINT; the system clips it.
LRESULT FillOnPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it the region would stay and WM_PAINT
    // would come again and again.
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH b = CreateSolidBrush(g_paintColor);
    FillRect(hdc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    // Copied after EndPaint, so the hdc inside is no longer usable. The tests read just fErase and
    // rcPaint.
    g_lastPaint = ps;
    return 0;
  }
  if (msg == WM_ERASEBKGND && !g_eraseHandled)
    return 0;
  (void)wParam;
  // WM_ERASEBKGND ends here too while g_eraseHandled is true, and the tests then expect the
  // background to be erased by default handling. So this value must differ from any real answer
  // given above.
  return -12345;
}

// Counts how often h received msg; each comparison adds 1 or 0.
size_t CountOf(HWND h, UINT msg) {
  size_t n = 0;
  for (UINT m : MessagesOf(h))
    n += m == msg;
  return n;
}

TEST_F(Paint, ShowingPaintsFrameThenBackgroundThenClient) {
  Override() = FillOnPaint;
  HWND h = CreateWindow("TestGrey", "Grey", WS_POPUP | WS_CAPTION, 100, 80, 200,
                        120, 0, 0, 1, 0);
  // The window was created without WS_VISIBLE, so this call is what makes it need painting.
  // Clearing the log afterwards leaves just the messages that pumping brings.
  ShowWindow(h, SW_SHOW);
  Log().clear();
  TestPumpMessages();
  // WM_PAINT stands first because it is logged on arrival. The frame and background messages are
  // sent from inside BeginPaint, before FillOnPaint fills the client.
  std::vector<UINT> want = {WM_PAINT, WM_NCPAINT, WM_ERASEBKGND};
  EXPECT_EQ(MessagesOf(h), want);
  EXPECT_FALSE(g_lastPaint.fErase);
  // 200 pixels wide less a 1 pixel border on each side.
  EXPECT_EQ(g_lastPaint.rcPaint.right, 198);
  // Validated: nothing more to paint.
  Log().clear();
  TestPumpMessages();
  EXPECT_TRUE(MessagesOf(h).empty());
}

TEST_F(Paint, InvalidateWithAndWithoutErase) {
  Override() = FillOnPaint;
  HWND h     = Top();
  // Uses up the first paint, so that the update region below holds only what the test invalidates.
  TestPumpMessages();
  RECT r{10, 10, 30, 20};
  Log().clear();
  InvalidateRect(h, &r, FALSE);
  RECT got;
  // FALSE asks for the rectangle without erasing, so the query puts no WM_ERASEBKGND in the log.
  EXPECT_TRUE(GetUpdateRect(h, &got, FALSE));
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.bottom, 20);
  TestPumpMessages();
  std::vector<UINT> paintOnly = {WM_PAINT};
  EXPECT_EQ(MessagesOf(h), paintOnly);
  EXPECT_EQ(g_lastPaint.rcPaint.left, 10);
  EXPECT_EQ(g_lastPaint.rcPaint.right, 30);
  EXPECT_FALSE(g_lastPaint.fErase);

  Log().clear();
  InvalidateRect(h, &r, TRUE);
  TestPumpMessages();
  std::vector<UINT> withErase = {WM_PAINT, WM_ERASEBKGND};
  EXPECT_EQ(MessagesOf(h), withErase);
  EXPECT_FALSE(g_lastPaint.fErase); // DefWindowProc erased it

  // A window that does not erase leaves fErase set for its WM_PAINT.
  g_eraseHandled = false;
  // With WM_ERASEBKGND answered by 0 the background is still due, and BeginPaint passes that duty
  // on through fErase.
  InvalidateRect(h, nullptr, TRUE);
  TestPumpMessages();
  EXPECT_TRUE(g_lastPaint.fErase);
  g_eraseHandled = true;

  // ValidateRect takes the rectangle away again.
  InvalidateRect(h, &r, TRUE);
  ValidateRect(h, &r);
  // With no rectangle to fill in, the return value alone tells whether anything is left to update.
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
  Log().clear();
  TestPumpMessages();
  EXPECT_EQ(CountOf(h, WM_PAINT), 0u);
}

TEST_F(Paint, PaintIsClippedToTheUpdateRegion) {
  Override()   = FillOnPaint;
  g_paintColor = RGB(255, 0, 0);
  HWND h       = Top();
  TestPumpMessages();
  // Pixels read back as 0xRRGGBB, while a COLORREF keeps red in the low byte: RGB(255, 0, 0) is
  // 0x0000FF as a number but is read here as 0xFF0000.
  EXPECT_EQ(TestGetClientPixel(h, 50, 50), 0xFF0000u);
  g_paintColor = RGB(0, 0, 255);
  RECT r{10, 10, 30, 20};
  InvalidateRect(h, &r, FALSE);
  TestPumpMessages();
  EXPECT_EQ(TestGetClientPixel(h, 10, 10), 0x0000FFu);
  // The right and bottom edges are exclusive, so for {10, 10, 30, 20} the last repainted pixel is
  // (29, 19). The three probes after it lie one pixel outside on the right, bottom and left and
  // keep the old red.
  EXPECT_EQ(TestGetClientPixel(h, 29, 19), 0x0000FFu);
  EXPECT_EQ(TestGetClientPixel(h, 30, 19), 0xFF0000u);
  EXPECT_EQ(TestGetClientPixel(h, 29, 20), 0xFF0000u);
  EXPECT_EQ(TestGetClientPixel(h, 9, 10), 0xFF0000u);
}

TEST_F(Paint, ClassBrushFillsTheBackground) {
  HWND h = CreateWindow("TestGrey", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 20,
                        20, 60, 40, 0, 0, 1, 0);
  TestPumpMessages();
  EXPECT_EQ(TestGetClientPixel(h, 0, 0), 0xC0C0C0u);
  // The border takes 1 pixel per side, so the client is 58 by 38 and (57, 37) is its last pixel.
  EXPECT_EQ(TestGetClientPixel(h, 57, 37), 0xC0C0C0u);
  // On the screen: black border, then the client.
  EXPECT_EQ(TestGetScreenPixel(20, 20), 0x000000u);
  // The last pixel of the window itself: 20 + 60 - 1 = 79 and 20 + 40 - 1 = 59.
  EXPECT_EQ(TestGetScreenPixel(79, 59), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(21, 21), 0xC0C0C0u);
  EXPECT_EQ(TestGetScreenPixel(19, 19), 0x008080u); // the desktop
  EXPECT_EQ(TestGetScreenPixel(80, 60), 0x008080u);
}

TEST_F(Paint, CaptionIsNavyWhenActiveWhiteWhenNot) {
  HWND a = Top(10, 10, 200, 100);
  TestPumpMessages();
  // Caption bar inside the 1 px outline; the text is centred, so a
  // pixel near the bar's right end (left of the minimize button) is
  // background.
  int x = 10 + 200 - 1 - 18 - 1 - 4, y = 10 + 3;
  EXPECT_EQ(TestGetScreenPixel(x, y), 0x000080u);
  EXPECT_EQ(TestGetScreenPixel(10, 10), 0x000000u);
  // The line under the caption.
  EXPECT_EQ(TestGetScreenPixel(x, 10 + 19), 0x000000u);
  // A new visible window takes the activation, so the caption of a must turn white without any
  // call on a.
  HWND b = Top(300, 300, 100, 100);
  (void)b;
  TestPumpMessages();
  EXPECT_EQ(TestGetScreenPixel(x, y), 0xFFFFFFu);
  SetActiveWindow(a);
  TestPumpMessages();
  EXPECT_EQ(TestGetScreenPixel(x, y), 0x000080u);
}

TEST_F(Paint, DialogFrameIsFivePixels) {
  HWND h = CreateWindow("TestGrey", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0,
                        0, 100, 100, 0, 0, 1, 0);
  // The style is changed before the first pump, so the first paint already draws the wider frame.
  // The client rectangle follows the style at once: 100 - 5 - 5 = 90 wide.
  SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | DS_MODALFRAME);
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 90);
  EXPECT_EQ(r.bottom, 100 - 5 - 19 - 5);
  InvalidateRect(h, nullptr, TRUE);
  TestPumpMessages();
  // Row 50 lies below the caption, so these probes cross the left frame from the outside in.
  EXPECT_EQ(TestGetScreenPixel(0, 50), 0x000000u); // outline
  EXPECT_EQ(TestGetScreenPixel(2, 50), 0x000080u); // frame, active
  EXPECT_EQ(TestGetScreenPixel(4, 50), 0x000000u); // inner line
  EXPECT_EQ(TestGetScreenPixel(5, 50), 0xC0C0C0u); // client
}

TEST_F(Paint, InvalidatingAParentReachesItsChildren) {
  HWND top = CreateWindow("TestGrey", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                          0, 0, 1, 0);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 50, 50, 40,
                            40, top, HMENU(1), 1, 0);
  TestPumpMessages();
  // The child (white) is drawn over its parent (grey).
  EXPECT_EQ(TestGetScreenPixel(60, 60), 0xFFFFFFu);
  EXPECT_EQ(TestGetScreenPixel(40, 40), 0xC0C0C0u);
  Log().clear();
  RECT r{0, 0, 60, 60}; // covers the child's corner
  InvalidateRect(top, &r, TRUE);
  RECT cr;
  EXPECT_TRUE(GetUpdateRect(child, &cr, FALSE));
  // The child starts at (50, 50), so the part of {0, 0, 60, 60} that covers it is 0 to 10 in the
  // child's own coordinates.
  EXPECT_EQ(cr.left, 0);
  EXPECT_EQ(cr.right, 10);
  EXPECT_EQ(cr.bottom, 10);
  TestPumpMessages();
  // Parents before children.
  std::vector<HWND> order;
  for (const Logged &l : Log())
    if (l.msg == WM_PAINT)
      order.push_back(l.hwnd);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], top);
  EXPECT_EQ(order[1], child);
  // This point lies in the overlap. The parent has just erased it to grey, so white shows that the
  // child painted afterwards.
  EXPECT_EQ(TestGetScreenPixel(55, 55), 0xFFFFFFu);

  // A rectangle away from the child leaves it alone.
  RECT away{150, 150, 190, 190};
  InvalidateRect(top, &away, TRUE);
  EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
  TestPumpMessages();
  // With WS_CLIPCHILDREN the parent never draws on the child.
  SetWindowLong(top, GWL_STYLE,
                GetWindowLong(top, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(top, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
}

TEST_F(Paint, MovingAChildRepaintsWhereItWas) {
  HWND top = CreateWindow("TestGrey", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                          0, 0, 1, 0);
  HWND child = CreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 20,
                            20, top, HMENU(1), 1, 0);
  TestPumpMessages();
  EXPECT_EQ(TestGetScreenPixel(15, 15), 0xFFFFFFu);
  // The place left behind belongs to the parent, which must fill it with grey again. Hiding the
  // child below uncovers its new place in the same way.
  MoveWindow(child, 100, 100, 20, 20, TRUE);
  TestPumpMessages();
  EXPECT_EQ(TestGetScreenPixel(15, 15), 0xC0C0C0u);
  EXPECT_EQ(TestGetScreenPixel(105, 105), 0xFFFFFFu);
  ShowWindow(child, SW_HIDE);
  TestPumpMessages();
  EXPECT_EQ(TestGetScreenPixel(105, 105), 0xC0C0C0u);
}

TEST_F(Paint, GetDcDrawsOnlyOnTheClientArea) {
  HWND top = CreateWindow("TestGrey", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                          0, 0, 1, 0);
  HWND child = CreateWindow("TestGrey", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                            10, 10, 20, 20, top, HMENU(1), 1, 0);
  TestPumpMessages();
  HDC hdc = GetDC(child);
  ASSERT_NE(hdc, 0);
  // Larger than the child on every side, so only clipping can keep the fill off the parent.
  RECT big{-50, -50, 100, 100};
  FillRect(hdc, &big, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(ReleaseDC(child, hdc), 1);
  // Inside its border the child's client covers 11 to 28 on the screen, and both ends are probed.
  EXPECT_EQ(TestGetScreenPixel(11, 11), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(28, 28), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(30, 30), 0xC0C0C0u); // the parent
  EXPECT_EQ(TestGetScreenPixel(5, 5), 0xC0C0C0u);
  // The window DC reaches the border too.
  hdc = GetWindowDC(child);
  FillRect(hdc, &big, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(child, hdc);
  EXPECT_EQ(TestGetScreenPixel(10, 10), 0xFFFFFFu);
  EXPECT_EQ(TestGetScreenPixel(9, 9), 0xC0C0C0u);
  TESTCOUNTS c;
  TestGetCounts(&c);
  // Both DCs were released, so none may still be counted; a missing ReleaseDC would show here.
  EXPECT_EQ(c.dcs, 0);
}

TEST_F(Paint, MinimizedWindowShowsItsIconBottomLeft) {
  HWND h = Top(100, 100, 200, 150);
  TestPumpMessages();
  ShowWindow(h, SW_MINIMIZE);
  TestPumpMessages();
  // The window is gone from its place; the icon stands at the bottom.
  EXPECT_EQ(TestGetScreenPixel(150, 150), 0x008080u);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  // The icon must stand within the first 76 pixels from the left and the lowest 80 rows of the
  // 480.
  EXPECT_LT(r.left, 76);
  EXPECT_GT(r.top, 480 - 80);
  // No class icon: a framed white square.
  EXPECT_EQ(TestGetScreenPixel(r.left, r.top), 0x000000u);
  EXPECT_EQ(TestGetScreenPixel(r.left + 16, r.top + 16), 0xFFFFFFu);
  EXPECT_EQ(TestGetScreenPixel(r.left - 1, r.top + 16), 0x008080u);
  ShowWindow(h, SW_RESTORE);
  TestPumpMessages();
  // r still holds the icon's rectangle, so this checks that restoring clears the icon away.
  EXPECT_EQ(TestGetScreenPixel(r.left + 16, r.top + 16), 0x008080u);
  EXPECT_NE(TestGetScreenPixel(150, 150), 0x008080u);
}

TEST_F(Paint, SaveScreenWritesABitmap) {
  Top();
  TestPumpMessages();
  std::string path = ::testing::TempDir() + "user_screen.bmp";
  ASSERT_TRUE(TestSaveScreen(path.c_str()));
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[54];
  // A 14 byte file header and a 40 byte info header come before the pixels.
  ASSERT_EQ(fread(head, 1, 54, f), 54u);
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fclose(f);
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  // Width and height are stored low byte first: 640 is 0x280, so the bytes are 0x80 and 0x02.
  EXPECT_EQ(head[18] | head[19] << 8, 640);
  EXPECT_EQ(head[22] | head[23] << 8, 480);
  EXPECT_EQ(head[28], 24);
  // Rows are padded to a multiple of 4 bytes; 640 * 3 = 1920 is one already, so no padding is
  // added.
  EXPECT_EQ(size, 54 + 640 * 3 * 480);
  remove(path.c_str());
}

} // namespace
