#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded
# fuzzing run of the bitmap reader (alone and with a conversion) and of the
# reader of dropped file lists.
# The normal and sanitizer builds treat warnings as errors, so that none
# can land. A failing phase does not stop the later ones; the closing line counts
# both test runs and the exit status is non-zero when anything failed.
# Each phase's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
failures=()
timings=()

# phase NAME COMMAND... - runs one step, times it, and records a failure.
phase() {
  local name=$1 start status=0
  shift
  start=$(date +%s)
  "$@" || status=$?
  timings+=("$name $(($(date +%s) - start))s")
  if [ "$status" -ne 0 ]; then
    failures+=("$name (status $status)")
    echo "== $name: FAILED (status $status)" >&2
  fi
  return "$status"
}

# build DIR - builds everything it can: one broken target fails the phase
# but leaves the others built, so that their tests still run (a test
# program that did not build is reported by ctest as failed).
build() {
  local keep_going=(-k)
  grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$1/CMakeCache.txt" && keep_going=(-k 0)
  cmake --build "$1" -j"$JOBS" -- "${keep_going[@]}"
}

# tests DIR - ctest in DIR, its output kept in DIR/ctest.log for the count.
# No tests at all is a failure; a test without a timeout of its own is
# stopped after five minutes rather than holding up the run.
tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error --timeout 300 \
    -j"$JOBS" 2>&1 | tee "$1/ctest.log"
  return "${PIPESTATUS[0]}"
}

configure_release() {
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESTROLA_WERROR=ON >/dev/null
}
configure_sanitize() {
  cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVESTROLA_ASAN=ON \
    -DVESTROLA_UBSAN=ON -DVESTROLA_BENCH=OFF -DVESTROLA_WERROR=ON >/dev/null
}
configure_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESTROLA_FUZZ=ON -DVESTROLA_TESTS=OFF \
    -DVESTROLA_BENCH=OFF >/dev/null
}
# Full unwinding on malloc: the suppression names a library built without
# frame pointers, which the fast unwinder would pass over.
sanitize_tests() {
  ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1 tests build/sanitize
}

echo "== install missing packages"
phase install bash scripts/deps.sh || {
  echo "tests: 0 passed, 0 failed (packages could not be installed)"
  exit 1
}
rm -f build/release/ctest.log build/sanitize/ctest.log build/web.log build/windows.log

echo "== build and test (${JOBS} jobs)"
if phase configure configure_release; then
  phase build build build/release || true
  phase ctest tests build/release || true
fi

echo "== sanitizers (address, undefined)"
if phase sanitize-configure configure_sanitize; then
  phase sanitize-build build build/sanitize || true
  phase sanitize-ctest sanitize_tests || true
fi

echo "== web page (emscripten: test suites under node, the page in Chromium)"
mkdir -p build
phase web bash -c 'set -o pipefail; bash scripts/web-test.sh 2>&1 | tee build/web.log' || true

echo "== Windows (mingw-w64: the suites and the real program under Wine)"
phase windows bash -c 'set -o pipefail; bash scripts/windows-test.sh 2>&1 | tee build/windows.log' || true

echo "== fuzz (${FUZZ_SECONDS}s)"
if phase fuzz-configure configure_fuzz &&
  phase fuzz-build build build/fuzz; then
  phase fuzz bash fuzz/run.sh build/fuzz/fuzz/fuzz_read_convert "$FUZZ_SECONDS" || true
fi

echo "== timings: ${timings[*]}"
if [ ${#failures[@]} -gt 0 ]; then
  echo "== failed: ${failures[*]}"
fi

# One closing line for both test runs. A run whose configure failed has no
# log and counts nothing; the failure above still fails the script.
# ctest's summary: "NN% tests passed, F tests failed out of T", where the
# tests that did not run (skipped, disabled) are among the passed.
summary() { grep -Eo 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1 || true; }
not_run() { grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' "$1" || true; }
total=0 failed=0 skipped=0
for log in build/release/ctest.log build/sanitize/ctest.log; do
  [ -f "$log" ] || continue
  read -r f t < <(summary "$log" | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
  total=$((total + ${t:-0})); failed=$((failed + ${f:-0}))
  skipped=$((skipped + $(not_run "$log")))
done
# The web phase counts its own: "web: N passed, M failed".
if [ -f build/web.log ]; then
  read -r wp wf < <(grep -Eo '^web: [0-9]+ passed, [0-9]+ failed' build/web.log |
    tail -n1 | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
  total=$((total + ${wp:-0} + ${wf:-0})); failed=$((failed + ${wf:-0}))
fi
# The Windows phase too: "wine: N passed, M failed".
if [ -f build/windows.log ]; then
  read -r np nf < <(grep -Eo '^wine: [0-9]+ passed, [0-9]+ failed' build/windows.log |
    tail -n1 | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
  total=$((total + ${np:-0} + ${nf:-0})); failed=$((failed + ${nf:-0}))
fi
[ "$skipped" -eq 0 ] || echo "== skipped: $skipped (listed above under \"did not run\")"
echo "tests: $((total - failed - skipped)) passed, $failed failed"
[ ${#failures[@]} -eq 0 ]
