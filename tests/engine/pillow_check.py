#!/usr/bin/env python3
"""pillow_check.py VESTROLA_CONVERT TMPDIR - converts sources of every bit
depth (1, 4, 8, 24) with both header forms, opens each output with Pillow
and compares its pixels with the source through the nearest-neighbour
mapping worked out here from the millionths rule. Exit 77 without Pillow."""
import math
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
import bmp  # noqa: E402

try:
    from PIL import Image
except ImportError:
    print('SKIP: Pillow is not installed')
    sys.exit(77)


def build(width, height, bits, core, rng):
    """A source file and its model: rows[y][x] (top row first) as RGB."""
    entries = (1 << bits) if bits <= 8 else 0
    palette = [tuple(rng.randrange(256) for _ in range(3))
               for _ in range(entries)]
    values = [[rng.randrange(entries) if entries else
               tuple(rng.randrange(256) for _ in range(3))
               for _ in range(width)] for _ in range(height)]
    # Stored bottom row first; non-zero padding must not reach the output.
    rows = b''.join(bmp.row(values[y], width, bits, pad=0xA5)
                    for y in reversed(range(height)))
    if core:
        header = bmp.core_header(width, height, bits)
    else:
        header = bmp.info_header(width, height, bits)
    data = bmp.file(header, bmp.colour_table(palette, quads=not core), rows)
    model = [[palette[v] if entries else v for v in row] for row in values]
    return data, model


def mapping(src, dest):
    """Source index of every destination index, by the millionths rule."""
    ratio = float(dest) / float(src)
    whole = math.floor(ratio)
    fraction = math.ceil((ratio - whole) * 1000000.0)
    out = []
    for i in range(src):
        first = i * whole + (i * fraction) // 1000000
        last = (i + 1) * whole + ((i + 1) * fraction) // 1000000
        out += [i] * (last - first)
    return out[:dest]


def check(tool, tmp, label, data, model, bits, width, height):
    src = os.path.join(tmp, label + '.bmp')
    out = os.path.join(tmp, label + '-%dx%d.bmp' % (width, height))
    with open(src, 'wb') as f:
        f.write(data)
    # The source itself must read as modelled, or the test proves nothing.
    with Image.open(src) as im:
        decoded = im.convert('RGB')
        if list(decoded.getdata()) != [p for row in model for p in row]:
            return ['%s: Pillow reads the source differently' % label]
    r = subprocess.run([tool, src, out, '%dx%d' % (width, height)],
                       capture_output=True, text=True)
    if r.returncode != 0 or r.stdout or r.stderr:
        return ['%s: exit %d, %r %r' % (label, r.returncode, r.stdout,
                                        r.stderr)]
    with open(out, 'rb') as f:
        head = f.read(54)
    problems = []
    if struct.unpack('<IiiHH', head[14:30]) != (40, width, height, 1, bits):
        problems.append('%s: header %r' % (label, head[14:30]))
    with Image.open(out) as im:
        if im.size != (width, height):
            return ['%s: Pillow sees %r' % (label, im.size)]
        got = list(im.convert('RGB').getdata())
    # Storage order is bottom-up, so the mapping down runs on stored rows.
    src_h = len(model)
    across = mapping(len(model[0]), width)
    down = mapping(src_h, height)
    for y in range(height):
        src_row = model[src_h - 1 - down[height - 1 - y]]
        for x in range(width):
            want = src_row[across[x]]
            if got[y * width + x] != want:
                problems.append('%s to %dx%d: pixel (%d, %d) is %r, not %r'
                                % (label, width, height, x, y,
                                   got[y * width + x], want))
                return problems
    return problems


def main():
    tool, tmp = sys.argv[1], sys.argv[2]
    os.makedirs(tmp, exist_ok=True)
    rng = random.Random(1991)
    problems = []
    runs = 0
    for bits in (1, 4, 8, 24):
        for core in (False, True):
            label = '%s%d' % ('core' if core else 'info', bits)
            data, model = build(13, 7, bits, core, rng)
            for width, height in ((32, 20), (5, 3), (13, 7), (1, 1), (40, 9),
                                  (7, 13)):
                problems += check(tool, tmp, label, data, model, bits, width,
                                  height)
                runs += 1
    # The worked screen sizes: 640 to 1024 across is 1.600001.
    data, model = build(640, 480, 8, False, rng)
    problems += check(tool, tmp, 'screen8', data, model, 8, 1024, 768)
    data, model = build(100, 75, 24, False, rng)
    problems += check(tool, tmp, 'screen24', data, model, 24, 640, 480)
    runs += 2
    for p in problems:
        print('FAIL', p)
    print('%d conversions, %d problem(s)' % (runs, len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
