// user_bench.cpp - what a repaint costs on the headless screen: the whole
// client area of a 320 x 240 window invalidated, erased with the class
// brush and painted (a pattern fill and two frames), through UpdateWindow
// and through the message queue. It must stay well under a frame (16 ms).
#include "win16.h"
#include "win16test.h"

#include <benchmark/benchmark.h>

namespace {

HBRUSH g_pattern = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, g_pattern);
    for (int i = 0; i < 2; ++i) {
      RECT f{int16_t(8 + i * 160), 8, int16_t(150 + i * 160), 200};
      FillRect(hdc, &f, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
      MoveTo(hdc, f.left, f.bottom - 1);
      LineTo(hdc, f.left, f.top);
      LineTo(hdc, f.right, f.top);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  static HWND h = 0;
  if (h)
    return h;
  TestUseHeadlessScreen(640, 480, TEST_TRUECOLOR);
  WNDCLASS wc{};
  wc.lpfnWndProc   = Proc;
  wc.hInstance     = 1;
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BenchWnd";
  RegisterClass(&wc);
  uint16_t bits[8];
  for (int y = 0; y < 8; ++y)
    bits[y] = (y & 1) ? 0x5555 : 0xFFFF;
  HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
  g_pattern   = CreatePatternBrush(bmp);
  DeleteObject(bmp);
  // 320 x 240 client inside a 1 px border and a 20 px caption.
  h = CreateWindow("BenchWnd", "Bench", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50,
                   50, 322, 261, 0, 0, 1, nullptr);
  TestPumpMessages();
  return h;
}

void BM_RepaintUpdateWindow(benchmark::State &state) {
  HWND h = MakeWindow();
  for (auto _ : state) {
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
  }
}
BENCHMARK(BM_RepaintUpdateWindow)->Unit(benchmark::kMillisecond);

void BM_RepaintThroughQueue(benchmark::State &state) {
  HWND h = MakeWindow();
  for (auto _ : state) {
    InvalidateRect(h, nullptr, TRUE);
    TestPumpMessages();
  }
}
BENCHMARK(BM_RepaintThroughQueue)->Unit(benchmark::kMillisecond);

// Caption and frame too, as after a move or an activation change.
void BM_RepaintWithFrame(benchmark::State &state) {
  HWND h = MakeWindow();
  for (auto _ : state) {
    SetWindowPos(h, 0, 0, 0, 322, 262, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(h, 0, 0, 0, 322, 261, SWP_NOMOVE | SWP_NOZORDER);
    TestPumpMessages();
  }
}
BENCHMARK(BM_RepaintWithFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
