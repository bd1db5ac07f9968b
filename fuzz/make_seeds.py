#!/usr/bin/env python3
"""make_seeds.py DIR - writes a small seed corpus of BMP files for the
fuzzer: every bit depth with both header forms, plus a few near misses
(compressed, cut short, odd header sizes, odd sizes)."""
import os
import struct
import sys


def stride(width, bits):
    return ((width * bits + 31) >> 3) & ~3


def bmp(width, height, bits, core=False, compression=0, cut=None,
        clr_used=0, off_extra=0, header_size=None):
    entries = (1 << bits) if bits <= 8 else 0
    if core:
        header = struct.pack('<IhhHH', header_size or 12, width, height, 1,
                             bits)
        table = bytes((i * 5 + k) & 0xFF for i in range(entries)
                      for k in range(3))
    else:
        header = struct.pack('<IiiHHIIiiII', header_size or 40, width,
                             height, 1, bits, compression, 0, 2835, 2835,
                             clr_used, 0)
        table = bytes(((i * 5 + k) & 0xFF) if k < 3 else 0
                      for i in range(entries) for k in range(4))
    pixels = bytes((i * 7 + (i >> 5)) & 0xFF
                   for i in range(stride(abs(width), bits) * abs(height)))
    off = 14 + len(header) + len(table) + off_extra
    body = header + table + b'\0' * off_extra + pixels
    data = struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, off) + body
    return data[:cut] if cut is not None else data


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = {}
    for bits in (1, 4, 8, 24):
        seeds['info%d' % bits] = bmp(5, 3, bits)
        seeds['core%d' % bits] = bmp(5, 3, bits, core=True)
    seeds['rle8'] = bmp(4, 4, 8, compression=1)
    seeds['bitfields16'] = bmp(4, 4, 16, compression=3)
    seeds['short_pixels'] = bmp(9, 9, 24, cut=14 + 40 + 30)
    seeds['short_table'] = bmp(3, 3, 8, cut=14 + 40 + 100)
    seeds['gap'] = bmp(3, 2, 4, off_extra=17, clr_used=5)
    seeds['header64'] = bmp(2, 2, 8, header_size=64)
    seeds['topdown'] = bmp(3, -3, 8)
    seeds['zero_width'] = bmp(0, 4, 8)
    seeds['wide'] = bmp(33000, 1, 1)
    for name, data in seeds.items():
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
