#!/usr/bin/env bash
# Builds Vestrola and makes docs/screenshot.png: the main window on the
# headless screen with a generated picture loaded through the Open dialog.
# Writes nothing else outside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target vestrola-screenshot

work=$(mktemp -d /tmp/vestrola-shot-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A sunset over hills, 320 x 240, 24 bits.
/usr/bin/python3 - "$work/SUNSET.BMP" <<'PY'
import math, sys
from PIL import Image
w, h = 320, 240
im = Image.new("RGB", (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        t = y / h
        r, g, b = int(255 - 60 * t), int(120 + 80 * t), int(60 + 150 * t)
        if (x - 200) ** 2 + (y - 110) ** 2 < 30 ** 2:
            r, g, b = 255, 230, 90
        hill = 170 + 25 * math.sin(x / 40.0) + 10 * math.sin(x / 13.0)
        if y > hill:
            r, g, b = 40, int(110 + (y - hill) / 2), 50
        px[x, y] = (r, g, b)
im.save(sys.argv[1], "BMP")
PY

# Its settings file goes beside it, in the build folder.
geometry=$(WIN16_DISPLAY=headless "$build/tests/ui/vestrola-screenshot" \
  "$work/SUNSET.BMP" "$work/screen.bmp")
read -r left top width height <<<"$geometry"

mkdir -p docs
/usr/bin/python3 - "$work/screen.bmp" docs/screenshot.png \
  "$left" "$top" "$width" "$height" <<'PY'
import sys
from PIL import Image
src, dst = sys.argv[1], sys.argv[2]
l, t, w, h = map(int, sys.argv[3:7])
Image.open(src).crop((l, t, l + w, t + h)).save(dst, "PNG")
PY
echo "docs/screenshot.png: ${width} x ${height}"
