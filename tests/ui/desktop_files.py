#!/usr/bin/env python3
"""Checks what the package gives the desktop: the icons in their hicolor
sizes, each the 32 x 32 icon magnified pixel for pixel, and the desktop
entry, which must open bitmaps with the file passed on.

Usage: desktop_files.py ICONPNG-TOOL ICON-FOLDER DESKTOP-FILE
Exits 77 (skipped) without Pillow."""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("Pillow is missing")
    sys.exit(77)

tool, icons, entry = sys.argv[1:4]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def load(path):
    im = Image.open(path)
    im.load()  # decodes all of it: CRCs and the zlib stream must be right
    return im


base = load(os.path.join(icons, "32x32", "vestrola.png"))
check(base.size == (32, 32) and base.mode == "RGBA", f"32: {base.size} {base.mode}")
px = base.load()
check(all(px[x, y][3] == 255 for x in range(32) for y in range(32)),
      "the icon is not wholly opaque")
check(len({px[x, y] for x in range(32) for y in range(32)}) > 4,
      "the icon has hardly any colours")
for scale in (2, 4):
    size = 32 * scale
    im = load(os.path.join(icons, f"{size}x{size}", "vestrola.png"))
    check(im.size == (size, size) and im.mode == "RGBA", f"{size}: {im.size} {im.mode}")
    big = im.load()
    bad = [(x, y) for x in range(size) for y in range(size)
           if big[x, y] != px[x // scale, y // scale]]
    check(not bad, f"{size}: {len(bad)} pixels are not the 32 x 32 icon's, first {bad[:1]}")

# The tool refuses a scale it cannot draw, and writes nothing then.
with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, "x.png")
    for args in (["VESTROLA", out, "0"], ["VESTROLA", out, "17"],
                 ["VESTROLA", out, "2x"], ["VESTROLA"]):
        r = subprocess.run([tool] + args, capture_output=True)
        check(r.returncode == 64 and not os.path.exists(out), f"{args}: {r.returncode}")
    r = subprocess.run([tool, "NOSUCHICON", out], capture_output=True)
    check(r.returncode == 1 and not os.path.exists(out), f"unknown icon: {r.returncode}")

# The desktop entry: "Open with" passes one file, for the BMP types, and
# the window is matched to it by its class.
parser = configparser.RawConfigParser()
parser.optionxform = str
parser.read(entry)
e = parser["Desktop Entry"]
check(e.get("Exec", "").split() == ["vestrola", "%f"], f"Exec={e.get('Exec')}")
mime = set(filter(None, e.get("MimeType", "").split(";")))
check({"image/bmp", "image/x-bmp", "image/x-ms-bmp"} <= mime, f"MimeType={e.get('MimeType')}")
check(e.get("StartupWMClass") == "vestrola", f"StartupWMClass={e.get('StartupWMClass')}")
check(e.get("Icon") == "vestrola", f"Icon={e.get('Icon')}")
validate = shutil.which("desktop-file-validate")
if validate:
    r = subprocess.run([validate, entry], capture_output=True, text=True)
    check(r.returncode == 0 and not r.stdout.strip(), f"desktop-file-validate: {r.stdout}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
