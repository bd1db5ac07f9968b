// profile_bench.cpp - what a look-up and a change cost in a 50 MB settings
// file of short lines, the key sought standing at its very end. Both must
// stay well under a second: time grows with the file's size alone.
#include "win16.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct BigFile {
  std::string dir, path;
  BigFile() {
    char tmpl[] = "/tmp/bench_profile_XXXXXX";
    if (!mkdtemp(tmpl))
      std::abort();
    dir              = tmpl;
    path             = dir + "/big.ini";
    std::string text = "[Filler]\n";
    while (text.size() < 50u * 1000 * 1000)
      text += "K=V\n";
    text += "[Settings]\nWindowPos=120,80\n";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size())
      std::abort();
    fclose(f);
  }
  ~BigFile() {
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
};

BigFile &File() {
  static BigFile file;
  return file;
}

void BM_ReadKeyAtTheEnd(benchmark::State &state) {
  const char *path = File().path.c_str();
  char buf[32];
  for (auto _ : state) {
    GetPrivateProfileString("Settings", "WindowPos", "", buf, sizeof buf, path);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_ReadKeyAtTheEnd)->Unit(benchmark::kMillisecond);

void BM_WriteKeyAtTheEnd(benchmark::State &state) {
  const char *path = File().path.c_str();
  int i            = 0;
  for (auto _ : state) {
    // A change every time, so the file is really replaced.
    WritePrivateProfileString("Settings", "OutputSize", (i++ & 1) ? "1" : "2",
                              path);
  }
}
BENCHMARK(BM_WriteKeyAtTheEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
