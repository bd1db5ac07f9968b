// bench_engine.cpp - speed of the resampler at every bit depth, enlarging
// and shrinking between 640 x 480 and 1280 x 1024, and of whole
// conversions from file to file.
#include "bmpbuild.h"
#include "dib.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Resamples a patterned source of one size to another, once per
// iteration, and labels the case.
void RunScale(benchmark::State &state, WORD srcW, WORD srcH, WORD bits,
              WORD destW, WORD destH) {
  // Stride times height, as the engine sizes a pixel block: 640 x 480 at 4 bits gives rows of 320
  // bytes and a block of 153600.
  std::vector<uint8_t> src(size_t(DIBRowStride(srcW, bits)) * srcH);
  // The product alone repeats every 256 bytes; the shifted term moves the pattern on by one every
  // 2048 bytes.
  for (size_t i = 0; i < src.size(); i++)
    src[i] = uint8_t(i * 131 + (i >> 11));
  std::vector<uint8_t> dest(size_t(DIBRowStride(destW, bits)) * destH, 0);
  for (auto _ : state) {
    ScaleDIBBits(dest.data(), destW, destH, src.data(), srcW, srcH, bits);
    // The result is never read, so these two calls make the compiler treat the written pixels as
    // used and keep the work.
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(srcW) + "x" + std::to_string(srcH) + "x" +
                 std::to_string(bits) + " -> " + std::to_string(destW) + "x" +
                 std::to_string(destH));
}

// The second argument picks the direction, and the item rate counts destination pixels: 1310720
// per iteration when enlarging, 307200 when shrinking.
void BM_ScaleDIBBits(benchmark::State &state) {
  const WORD bits = WORD(state.range(0));
  const bool grow = state.range(1) != 0;
  const WORD srcW = grow ? 640 : 1280, srcH = grow ? 480 : 1024;
  const WORD destW = grow ? 1280 : 640, destH = grow ? 1024 : 480;
  RunScale(state, srcW, srcH, bits, destW, destH);
  state.SetItemsProcessed(int64_t(state.iterations()) * destW * destH);
}
BENCHMARK(BM_ScaleDIBBits)
    ->ArgNames({"bits", "grow"})
    ->ArgsProduct({{1, 4, 8, 24}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The resampler alone on the sizes of the whole conversions below.
void BM_ScaleCase(benchmark::State &state) {
  RunScale(state, WORD(state.range(0)), WORD(state.range(1)),
           WORD(state.range(2)), WORD(state.range(3)), WORD(state.range(4)));
}
// The order must match the range() indices above. The first two cases recur in BM_Conversion, so
// there the gap between the two times is the cost of files and memory.
BENCHMARK(BM_ScaleCase)
    ->ArgNames({"w", "h", "bits", "W", "H"})
    ->Args({800, 600, 4, 1024, 768})
    ->Args({1024, 768, 1, 800, 600})
    ->Args({1280, 1024, 4, 640, 480})
    ->Args({640, 480, 1, 1280, 1024})
    ->Unit(benchmark::kMicrosecond);

// Writes a BMP file of the given size with a pattern of table bytes and
// pixels.
std::string MakeSource(int width, int height, WORD bits) {
  // A writable array, because mkstemp puts the chosen name in place of the X's.
  char path[] = "/tmp/vestrola-bench-XXXXXX";
  int fd      = mkstemp(path);
  if (fd < 0)
    abort();
  close(fd);
  // Four bytes for each of 2^bits colours: 4u << 4 is 64 bytes for 16 entries. A 24-bit file has
  // no table.
  const size_t table = bits <= 8 ? 4u << bits : 0;
  const size_t image = size_t(DIBRowStride(width, bits)) * size_t(height);
  Bytes pattern(table + image);
  for (size_t i = 0; i < pattern.size(); i++)
    pattern[i] = uint8_t(i * 131 + (i >> 11));
  BmpFields f;
  f.width     = width;
  f.height    = height;
  f.bitCount  = bits;
  f.sizeImage = uint32_t(image);
  f.table.assign(pattern.begin(), pattern.begin() + ptrdiff_t(table));
  f.pixels.assign(pattern.begin() + ptrdiff_t(table), pattern.end());
  const Bytes bytes = BuildBmp(f);
  FILE *out         = fopen(path, "wb");
  if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
    abort();
  fclose(out);
  return path;
}

void BM_Conversion(benchmark::State &state) {
  const int srcW = int(state.range(0)), srcH = int(state.range(1));
  const WORD bits  = WORD(state.range(2));
  const LONG destW = LONG(state.range(3)), destH = LONG(state.range(4));
  // Made before the loop, so building the source is not timed.
  std::string in  = MakeSource(srcW, srcH, bits);
  std::string out = in + ".out.bmp";
  for (auto _ : state) {
    if (ReadDIBFile(0, in.c_str(), &g_Image) != DIB_OK) {
      state.SkipWithError("load failed");
      break;
    }
    // ReadDIBFile fills the handles but leaves this flag alone, and FreeDIB returns at once while
    // it is 0; without this line each iteration would leak its picture.
    g_bImageLoaded = 1;
    WORD code      = WriteScaledDIBFile(out.c_str(), &g_Image, destW, destH);
    // Released before the code is tested, so a failed write leaves no picture loaded.
    FreeDIB();
    if (code != DIB_OK) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.SetLabel(std::to_string(srcW) + "x" + std::to_string(srcH) + "x" +
                 std::to_string(bits) + " -> " + std::to_string(destW) + "x" +
                 std::to_string(destH));
  // Reached after a break too, so a failed case also removes its files.
  remove(in.c_str());
  remove(out.c_str());
}
// The 4000 x 3000 source has rows of 12000 bytes, 36000000 in all, which ReadDIBFile takes in 1099
// chunks.
BENCHMARK(BM_Conversion)
    ->ArgNames({"w", "h", "bits", "W", "H"})
    ->Args({640, 480, 8, 1280, 1024})
    ->Args({1280, 1024, 24, 640, 480})
    ->Args({800, 600, 4, 1024, 768})
    ->Args({1024, 768, 1, 800, 600})
    ->Args({4000, 3000, 24, 1280, 1024})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
