#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded
# fuzzing run of the bitmap reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

echo "== build and test"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release --output-on-failure -j"$JOBS" | tee build/release/ctest.log

echo "== sanitizers (address, undefined)"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVESTROLA_ASAN=ON \
  -DVESTROLA_UBSAN=ON -DVESTROLA_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$JOBS" | tee build/sanitize/ctest.log

echo "== fuzz (${FUZZ_SECONDS}s)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESTROLA_FUZZ=ON -DVESTROLA_WINDOWS=OFF -DVESTROLA_TESTS=OFF \
  -DVESTROLA_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$JOBS" --target fuzz_read_convert
fuzz/run.sh build/fuzz/fuzz/fuzz_read_convert "$FUZZ_SECONDS"

# One closing line for both test runs.
count() { grep -Eo "$1" "$2" | grep -Eo '[0-9]+' | tail -n1 || echo 0; }
total=0 failed=0
for log in build/release/ctest.log build/sanitize/ctest.log; do
  t=$(count 'out of [0-9]+' "$log"); f=$(count '[0-9]+ tests failed' "$log")
  total=$((total + t)); failed=$((failed + f))
done
echo "tests: $((total - failed)) passed, $failed failed"
