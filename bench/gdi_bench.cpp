// gdi_bench.cpp - the software GDI's costs: StretchDIBits of a large and a
// small picture into the preview-sized rectangle (the cost should follow
// the destination, not the source), warm and with caches cold, beside the
// cold cost of merely reading the pixels shown; and a 320 x 240 repaint
// of the kind the main window does (pattern background, two sunken
// frames, the preview and a line of text).
#include "gdi/surface.h"
#include "vestrola.h"
#include "win16.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// A picture of 1, 4, 8 or 24 bits with a grey colour table.
struct Picture {
  struct {
    BITMAPINFOHEADER hdr;
    RGBQUAD table[256];
  } info_{};
  std::vector<uint8_t> bits;
  Picture(int w, int h, int bitCount = 24) {
    BITMAPINFOHEADER &hdr = info_.hdr;
    hdr.biSize            = 40;
    hdr.biWidth           = w;
    hdr.biHeight          = h;
    hdr.biPlanes          = 1;
    hdr.biBitCount        = WORD(bitCount);
    for (int i = 0; i < 256; ++i)
      info_.table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(255 - i), 0};
    size_t stride = size_t(DibRowBytes(w, bitCount));
    bits.resize(stride * h);
    for (size_t i = 0; i < bits.size(); ++i)
      bits[i] = uint8_t(i * 7);
  }
  const BITMAPINFO *info() const {
    return reinterpret_cast<const BITMAPINFO *>(&info_);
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

// The same with caches cold, as when the window repaints after other
// work: 64 MiB are read between calls, which evicts the
// picture, the target and their page-table entries. Only the call is
// timed.
std::vector<uint8_t> &FlushBuffer() {
  static std::vector<uint8_t> buf(size_t(64) << 20, 1);
  return buf;
}

void Flush() {
  std::vector<uint8_t> &buf = FlushBuffer();
  uint64_t sum              = 0;
  for (size_t i = 0; i < buf.size(); i += 64)
    sum += buf[i];
  benchmark::DoNotOptimize(sum);
}

void StretchInto170Cold(benchmark::State &state, int w, int h, int bits) {
  Picture pic(w, h, bits);
  Target t(200, 200);
  SetStretchBltMode(t.hdc, COLORONCOLOR);
  for (auto _ : state) {
    Flush();
    auto start = std::chrono::steady_clock::now();
    int n = StretchDIBits(t.hdc, 15, 15, 170, 170, 0, 0, w, h, pic.bits.data(),
                          pic.info(), DIB_RGB_COLORS, SRCCOPY);
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(n);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void BM_StretchDIBitsCold(benchmark::State &state) {
  StretchInto170Cold(state, int(state.range(0)), int(state.range(1)),
                     int(state.range(2)));
}
BENCHMARK(BM_StretchDIBitsCold)
    ->ArgNames({"w", "h", "bits"})
    ->Args({4000, 3000, 24})
    ->Args({400, 300, 24})
    ->Args({4000, 3000, 8})
    ->Args({400, 300, 8})
    ->Args({4000, 3000, 4})
    ->Args({4000, 3000, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What the cold stretch cannot go below on this machine: one read of
// each source pixel that the 170 x 170 preview shows (the same rows and
// columns), with caches cold. A large picture puts nearly every pixel in
// a cache line of its own, so this is the cost of bringing those lines
// in from memory.
void BM_ColdPixelReadsFloor(benchmark::State &state) {
  int w = int(state.range(0)), h = int(state.range(1));
  int bits = int(state.range(2));
  Picture pic(w, h, bits);
  size_t stride = size_t(DibRowBytes(w, bits));
  for (auto _ : state) {
    Flush();
    auto start   = std::chrono::steady_clock::now();
    uint32_t sum = 0;
    for (int y = 0; y < 170; ++y) {
      const uint8_t *row =
          pic.bits.data() + size_t(h - 1 - y * h / 170) * stride;
      for (int x = 0; x < 170; ++x)
        sum += row[size_t(x) * w / 170 * bits / 8];
    }
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_ColdPixelReadsFloor)
    ->ArgNames({"w", "h", "bits"})
    ->Args({4000, 3000, 24})
    ->Args({400, 300, 24})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Warm, at every depth, beside the cold figures above.
void BM_StretchDIBitsWarm(benchmark::State &state) {
  int w = int(state.range(0)), h = int(state.range(1));
  Picture pic(w, h, int(state.range(2)));
  Target t(200, 200);
  SetStretchBltMode(t.hdc, COLORONCOLOR);
  for (auto _ : state) {
    int n = StretchDIBits(t.hdc, 15, 15, 170, 170, 0, 0, w, h, pic.bits.data(),
                          pic.info(), DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_StretchDIBitsWarm)
    ->ArgNames({"w", "h", "bits"})
    ->Args({4000, 3000, 8})
    ->Args({400, 300, 8})
    ->Args({4000, 3000, 4})
    ->Args({4000, 3000, 1})
    ->Unit(benchmark::kMicrosecond);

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

void BM_Repaint_320x240(benchmark::State &state) {
  Target t(320, 240);
  Picture pic(640, 480);
  HBRUSH bg = DottedBrush();
  LOGFONT lf{};
  lf.lfHeight = -11;
  strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  SelectObject(t.hdc, font);
  // The main window's two frames, drawn by the application's own code.
  const RECT preview{8, 8, 200, 200}, res{210, 8, 312, 200};
  for (auto _ : state) {
    RECT all{0, 0, 320, 240};
    UnrealizeObject(bg);
    SetBrushOrg(t.hdc, 0, 0);
    FillRect(t.hdc, &all, bg);
    Draw3DFrame(t.hdc, &preview);
    Draw3DFrame(t.hdc, &res);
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
