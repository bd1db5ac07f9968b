#!/usr/bin/env bash
# Makes the reference pictures of the headless screen anew (tests/golden,
# which the golden_pictures test compares pixel for pixel) and the README
# screenshot docs/screenshot.png, all from one rendering of each scene by
# tests/ui/golden.py. Run it after an intended change of the look.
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
