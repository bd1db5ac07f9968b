#!/usr/bin/env bash
# Makes the reference pictures of the headless screen anew (tests/golden,
# which the golden_pictures test compares pixel for pixel) and the README
# screenshot docs/screenshot.png, all from one rendering of each scene by
# tests/ui/golden.py, then the README's picture of the web page,
# docs/web-screenshot.png, from the page built by scripts/web.sh in
# headless Chromium. Run it after an intended change of the look.
# Writes nothing else outside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target vestrola-screenshot

mkdir -p docs
/usr/bin/python3 tests/ui/golden.py update \
  --shot "$build/tests/ui/vestrola-screenshot" \
  --golden tests/golden --readme docs/screenshot.png

bash scripts/web.sh --build-only
/usr/bin/python3 tests/web/screenshot.py --page build/web \
  --out docs/web-screenshot.png
