#!/usr/bin/env bash
# The web page's tests: the test suites built with emscripten and run under
# node (build/web-tests), and the page itself in headless Chromium
# (tests/web/browser_test.py) against tests/golden and the native
# vestrola-convert (built into build/release when missing). Prints
# "web: N passed, M failed" and fails when anything did.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=${JOBS:-8}
export JOBS
status=0

bash scripts/web.sh --build-only >/dev/null

prefix=$PWD/build/web-deps/prefix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
emcmake cmake -S . -B build/web-tests -DCMAKE_BUILD_TYPE=Release \
  -DVESTROLA_TESTS=ON -DVESTROLA_WEB_DIR="$PWD/build/web-tests/page" \
  -DVESTROLA_ICONPNG="$PWD/build/release/tools/iconpng/vestrola-iconpng" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build/web-tests -j"$JOBS" >/dev/null || status=1
ctest --test-dir build/web-tests --no-tests=error --timeout 300 -j"$JOBS" \
  2>&1 | tee build/web-tests/ctest.log | tail -n 15 || status=1
read -r nf nt < <(grep -Eo 'tests passed, [0-9]+ tests? failed out of [0-9]+' \
  build/web-tests/ctest.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
nskip=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' \
  build/web-tests/ctest.log || true)

convert=build/release/tools/convert/vestrola-convert
if [ ! -x "$convert" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j"$JOBS" --target vestrola-convert >/dev/null
fi
/usr/bin/python3 tests/web/browser_test.py --page build/web \
  --golden tests/golden --convert "$convert" --out build/web-tests/browser \
  2>&1 | tee build/web-tests/browser.log || status=1
read -r bp bf < <(grep -Eo '^browser: [0-9]+ passed, [0-9]+ failed' \
  build/web-tests/browser.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)

passed=$(( ${nt:-0} - ${nf:-0} - nskip + ${bp:-0} ))
failed=$(( ${nf:-0} + ${bf:-0} ))
[ -n "${nt:-}" ] && [ -n "${bp:-}" ] || status=1
echo "web: $passed passed, $failed failed"
exit "$status"
