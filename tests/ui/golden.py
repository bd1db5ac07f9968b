#!/usr/bin/env python3
"""golden.py - the reference pictures of the headless screen.

    golden.py check  --shot EXE --golden DIR --out DIR
    golden.py update --shot EXE --golden DIR --readme PNG

Renders every scene of vestrola-screenshot (EXE) in a scratch folder of
fixed files. "check" compares each rendering pixel for pixel with
DIR/SCENE.png; where one differs (or has no reference yet) it writes the
new rendering and a picture of the difference into --out, names both and
fails. "update" writes the renderings as the new references, and the
README screenshot (the main window with a picture loaded, cropped to the
window) to --readme.
"""
import argparse
import fcntl
import math
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

SCENES = ["main", "loaded", "about", "open", "sysmenu", "error", "icon",
          "aboutmenu", "moving", "diskfull", "inactive"]
README_SCENE = "loaded"

# The Open dialog shows the folder's path, so it is always this one; a
# lock keeps two runs on one machine from sharing it at the same time.
SCRATCH = "/tmp/vestrola-golden"
LOCK = "/tmp/vestrola-golden.lock"
FIXED_TIME = 725846400  # 1993-01-01, for every file of the folder

REGENERATE = "bash scripts/screenshot.sh"


def sunset(path):
    """A sunset over hills, 320 x 240, 24 bits."""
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
    im.save(path, "BMP")


def make_folder():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(os.path.join(SCRATCH, "archive"))
    sunset(os.path.join(SCRATCH, "SUNSET.BMP"))
    Image.new("P", (16, 16), 3).save(os.path.join(SCRATCH, "tiles.bmp"), "BMP")
    # A Japanese name: its characters come from a fallback face.
    Image.new("1", (8, 8), 1).save(
        os.path.join(SCRATCH, "\u5199\u771f.bmp"), "BMP")
    # A file that says BM and then ends: the reader's error box.
    with open(os.path.join(SCRATCH, "BROKEN.BMP"), "wb") as f:
        f.write(b"BM\x10\x00")
    with open(os.path.join(SCRATCH, "notes.txt"), "w") as f:
        f.write("not a bitmap\n")
    for root, dirs, files in os.walk(SCRATCH):
        for name in dirs + files:
            os.utime(os.path.join(root, name), (FIXED_TIME, FIXED_TIME))
    os.utime(SCRATCH, (FIXED_TIME, FIXED_TIME))


def render(shot, scene):
    """The scene's screen as an RGB image, and the main window's rectangle."""
    screen = os.path.join(SCRATCH + ".out", scene + ".bmp")
    env = dict(os.environ, WIN16_DISPLAY="headless")
    run = subprocess.run([shot, scene, SCRATCH, screen], env=env,
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit("golden: %s %s failed (%d): %s" %
                 (shot, scene, run.returncode, run.stderr.strip()))
    left, top, width, height = map(int, run.stdout.split())
    with Image.open(screen) as im:
        return im.convert("RGB"), (left, top, width, height)


def difference(golden, new):
    """The new rendering, faded, with every differing pixel in magenta."""
    w, h = max(golden.width, new.width), max(golden.height, new.height)
    a = Image.new("RGB", (w, h), (0, 0, 0))
    b = Image.new("RGB", (w, h), (255, 255, 255))
    a.paste(golden, (0, 0))
    b.paste(new, (0, 0))
    mask = ImageChops.difference(a, b).convert("L").point(
        lambda v: 255 if v else 0)
    out = Image.blend(b, Image.new("RGB", (w, h), (255, 255, 255)), 0.7)
    out.paste((255, 0, 255), (0, 0), mask)
    count = sum(1 for v in mask.getdata() if v)
    return out, count


def check(args):
    os.makedirs(args.out, exist_ok=True)
    failed = []
    for scene in SCENES:
        new, _ = render(args.shot, scene)
        ref_path = os.path.join(args.golden, scene + ".png")
        new_path = os.path.join(args.out, scene + ".png")
        diff_path = os.path.join(args.out, scene + "-diff.png")
        for stale in (new_path, diff_path):
            if os.path.exists(stale):
                os.remove(stale)
        if not os.path.exists(ref_path):
            new.save(new_path)
            print("golden %s: no reference picture %s\n  new rendering: %s" %
                  (scene, ref_path, new_path))
            failed.append(scene)
            continue
        with Image.open(ref_path) as im:
            ref = im.convert("RGB")
        if ref.size == new.size and ref.tobytes() == new.tobytes():
            print("golden %s: same as %s" % (scene, ref_path))
            continue
        diff, count = difference(ref, new)
        new.save(new_path)
        diff.save(diff_path)
        print("golden %s: %d pixels differ from %s (sizes %dx%d and %dx%d)\n"
              "  new rendering: %s\n  difference (magenta): %s" %
              (scene, count, ref_path, ref.width, ref.height, new.width,
               new.height, new_path, diff_path))
        failed.append(scene)
    if failed:
        print("golden: %d of %d scenes differ (%s). If the change is "
              "intended, regenerate the reference pictures with:\n  %s" %
              (len(failed), len(SCENES), ", ".join(failed), REGENERATE))
        return 1
    return 0


def update(args):
    os.makedirs(args.golden, exist_ok=True)
    for scene in SCENES:
        new, (left, top, width, height) = render(args.shot, scene)
        path = os.path.join(args.golden, scene + ".png")
        new.save(path, "PNG")
        print("%s: %d x %d" % (path, new.width, new.height))
        if scene == README_SCENE and args.readme:
            new.crop((left, top, left + width, top + height)).save(
                args.readme, "PNG")
            print("%s: %d x %d" % (args.readme, width, height))
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["check", "update"])
    p.add_argument("--shot", required=True)
    p.add_argument("--golden", required=True)
    p.add_argument("--out")
    p.add_argument("--readme")
    args = p.parse_args()
    if args.mode == "check" and not args.out:
        p.error("check needs --out")
    with open(LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            make_folder()
            os.makedirs(SCRATCH + ".out", exist_ok=True)
            return check(args) if args.mode == "check" else update(args)
        finally:
            shutil.rmtree(SCRATCH, ignore_errors=True)
            shutil.rmtree(SCRATCH + ".out", ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
