// gdi_bench.cpp - the software GDI's costs: StretchDIBits of a large and a
// small picture into the preview-sized rectangle (the cost should follow
// the destination, not the source), and a 320 x 240 repaint of the kind
// the main window does (pattern background, two sunken frames, the
// preview and a line of text).
#include "surface.h"
#include "win16.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Target {
  std::vector<uint32_t> px;
  win16::Surface surf;
  HDC hdc = 0;
  Target(int w, int h) : px(size_t(w) * h, 0) {
    surf.pixels = px.data();
    surf.width  = w;
    surf.height = h;
    surf.pitch  = w;
    win16::DCTarget t;
    t.surface = &surf;
    t.clip    = win16::Region(win16::IRect{0, 0, w, h});
    hdc       = win16::CreateTargetDC(t);
  }
  ~Target() { win16::DestroyTargetDC(hdc); }
};

struct Picture {
  BITMAPINFOHEADER hdr{};
  std::vector<uint8_t> bits;
  Picture(int w, int h) {
    hdr.biSize     = 40;
    hdr.biWidth    = w;
    hdr.biHeight   = h;
    hdr.biPlanes   = 1;
    hdr.biBitCount = 24;
    size_t stride  = ((size_t(w) * 24 + 31) / 32) * 4;
    bits.resize(stride * h);
    for (size_t i = 0; i < bits.size(); ++i)
      bits[i] = uint8_t(i * 7);
  }
  const BITMAPINFO *info() const {
    return reinterpret_cast<const BITMAPINFO *>(&hdr);
  }
};

void StretchInto170(benchmark::State &state, int w, int h) {
  Picture pic(w, h);
  Target t(200, 200);
  SetStretchBltMode(t.hdc, COLORONCOLOR);
  for (auto _ : state) {
    int n = StretchDIBits(t.hdc, 15, 15, 170, 170, 0, 0, w, h, pic.bits.data(),
                          pic.info(), DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(n);
  }
}

void BM_StretchDIBits_4000x3000_to_170(benchmark::State &state) {
  StretchInto170(state, 4000, 3000);
}
void BM_StretchDIBits_400x300_to_170(benchmark::State &state) {
  StretchInto170(state, 400, 300);
}
BENCHMARK(BM_StretchDIBits_4000x3000_to_170);
BENCHMARK(BM_StretchDIBits_400x300_to_170);

HBRUSH DottedBrush() {
  uint32_t px[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px[y * 8 + x] = (x & 1) && (y & 1) ? 0x00FFFFFFu : 0x00C0C0C0u;
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, px);
  HBRUSH br  = CreatePatternBrush(bm);
  DeleteObject(bm);
  return br;
}

void Frame(HDC hdc, const RECT &rc) {
  FillRect(hdc, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  SelectObject(hdc, dark);
  MoveTo(hdc, rc.left, rc.bottom - 1);
  LineTo(hdc, rc.left, rc.top);
  LineTo(hdc, rc.right, rc.top);
  DeleteObject(SelectObject(hdc, GetStockObject(WHITE_PEN)));
  MoveTo(hdc, rc.right - 1, rc.top + 1);
  LineTo(hdc, rc.right - 1, rc.bottom - 1);
  LineTo(hdc, rc.left, rc.bottom - 1);
}

void BM_Repaint_320x240(benchmark::State &state) {
  Target t(320, 240);
  Picture pic(640, 480);
  HBRUSH bg = DottedBrush();
  LOGFONT lf{};
  lf.lfHeight = -11;
  strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  SelectObject(t.hdc, font);
  for (auto _ : state) {
    RECT all{0, 0, 320, 240};
    UnrealizeObject(bg);
    SetBrushOrg(t.hdc, 0, 0);
    FillRect(t.hdc, &all, bg);
    Frame(t.hdc, RECT{8, 8, 200, 200});
    Frame(t.hdc, RECT{210, 8, 312, 200});
    SetStretchBltMode(t.hdc, COLORONCOLOR);
    StretchDIBits(t.hdc, 16, 16, 176, 176, 0, 0, 640, 480, pic.bits.data(),
                  pic.info(), DIB_RGB_COLORS, SRCCOPY);
    SetBkColor(t.hdc, RGB(192, 192, 192));
    TextOut(t.hdc, 8, 210, "picture.bmp  640 x 480 pixels", -1);
    benchmark::DoNotOptimize(t.px.data());
  }
  SelectObject(t.hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteObject(bg);
}
BENCHMARK(BM_Repaint_320x240)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
