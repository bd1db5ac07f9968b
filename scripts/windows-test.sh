#!/usr/bin/env bash
# The Windows build's tests under Wine: builds build/windows
# (scripts/windows.sh --build-only), then drives the real program under
# Wine on Xvfb (tests/windows/wine_ui.py) against tests/golden and the
# native converter (build/release, built here when missing). The Wine
# prefix lives in build/windows-wine, made once. Prints
# "wine: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-8}
export JOBS

bash scripts/windows.sh --build-only
convert=build/release/tools/convert/vestrola-convert
if [ ! -x "$convert" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j"$JOBS" --target vestrola-convert
fi

export WINEPREFIX=$PWD/build/windows-wine WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# The reference pictures are of a 640 x 480 screen, where boxes meet its
# edges; the same screen gives the same places.
xvfb-run -a -n $((RANDOM % 5000 + 2000)) -s '-screen 0 640x480x24' \
  /usr/bin/python3 tests/windows/wine_ui.py --program build/windows \
  --golden tests/golden --convert "$convert" --out build/windows-tests
