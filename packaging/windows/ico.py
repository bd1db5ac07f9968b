#!/usr/bin/env python3
"""Wraps PNG pictures into one Windows icon file (.ico), each PNG an image
of its own size, as Windows Vista and later read them.

    ico.py OUT.ico IMAGE.png...
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: ico.py OUT.ico IMAGE.png...")
    images = []
    for name in argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        w, h = png_size(data)
        if w > 256 or h > 256:
            sys.exit(f"{name}: {w} x {h} is larger than an icon may be")
        images.append((w, h, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        # 256 is written as 0; colour count 0, planes 1, 32 bits a pixel.
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32,
                           len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    with open(argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv)
