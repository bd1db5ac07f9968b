#!/usr/bin/env bash
# The Windows build's tests under Wine: builds build/windows with the test
# suites (scripts/windows.sh --build-only --tests), runs the suites under
# Wine (ctest in build/windows-build; those Windows cannot run are left
# out by name in tests/CMakeLists.txt), then drives the real program under
# Wine on Xvfb (tests/windows/wine_ui.py) against tests/golden and the
# native converter (build/release, built here when missing), and
# installs and uninstalls the installer (tests/windows/installer.sh). The Wine
# prefix is build/windows-wine, made once. Ends with
# "wine: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-8}
export JOBS

bash scripts/windows.sh --build-only --tests
convert=build/release/tools/convert/vestrola-convert
if [ ! -x "$convert" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j"$JOBS" --target vestrola-convert
fi

# Wine makes the Unix names of files from Windows names by the locale's
# character set: names beyond every code page need a UTF-8 one, as a
# desktop session has and a bare environment (a chroot, a CI runner) has
# not.
export LC_ALL=C.UTF-8
export WINEPREFIX=$PWD/build/windows-wine WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

status=0
ctest --test-dir build/windows-build --output-on-failure --no-tests=error \
  --timeout 300 -j"$JOBS" 2>&1 | tee build/windows-build/ctest.log || status=1
read -r f t < <(grep -Eo 'tests passed, [0-9]+ tests? failed out of [0-9]+' \
  build/windows-build/ctest.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)

# The reference pictures are of a 640 x 480 screen, where boxes meet its
# edges; the same screen gives the same places.
# The X drop source of the native drop tests drops as a file manager
# does, where the native build has it.
xdnd=()
[ ! -x build/release/tests/ui/xdnd_source ] ||
  xdnd=(--xdnd build/release/tests/ui/xdnd_source)
xvfb-run -n $((RANDOM % 5000 + 2000)) -a -s '-noreset -screen 0 640x480x24' \
  /usr/bin/python3 tests/windows/wine_ui.py --program build/windows \
  --golden tests/golden --convert "$convert" --out build/windows-tests \
  "${xdnd[@]}" |
  tee build/windows-tests.log || status=1
read -r up uf < <(grep -Eo '^wine ui: [0-9]+ passed, [0-9]+ failed' \
  build/windows-tests.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
. scripts/windows/convert.sh # the converter's cases
wineserver -k 2>/dev/null || true

version=$(sed -nE 's/^project\(vestrola VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
bash tests/windows/installer.sh "$PWD/build/windows/vestrola-$version-setup.exe" |
  tee build/windows-installer.log || status=1
read -r ip if < <(grep -Eo '^wine installer: [0-9]+ passed, [0-9]+ failed' \
  build/windows-installer.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
echo "wine: $(( ${t:-0} - ${f:-0} + ${up:-0} + ${ip:-0} )) passed," \
  "$(( ${f:-0} + ${uf:-0} + ${if:-0} )) failed"
exit "$status"
