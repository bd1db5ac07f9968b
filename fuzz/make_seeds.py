#!/usr/bin/env python3
"""make_seeds.py DIR - writes a small seed corpus of BMP files for the
fuzzer: every bit depth with the core, 40-byte, V4 and V5 header forms,
RLE8 and RLE4 streams using every escape, plus a few near misses (other
compressions, cut short, odd header sizes, odd sizes, far offsets)."""
import os
import struct
import sys


def stride(width, bits):
    return ((width * bits + 31) >> 3) & ~3


def bmp(width, height, bits, core=False, compression=0, cut=None,
        clr_used=0, off_extra=0, header_size=None, pixels=None, off=None):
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
        if header_size in (108, 124):
            header += bytes((0xC0 ^ i) & 0xFF
                            for i in range(40, header_size))
        table = bytes(((i * 5 + k) & 0xFF) if k < 3 else 0
                      for i in range(entries) for k in range(4))
    if pixels is None:
        pixels = bytes((i * 7 + (i >> 5)) & 0xFF
                       for i in range(stride(abs(width), bits) * abs(height)))
    if off is None:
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
    for size in (108, 124):
        for bits in (1, 4, 8, 24):
            seeds['v%d_%d' % (size, bits)] = bmp(5, 3, bits, header_size=size)
        seeds['v%d_topdown' % size] = bmp(5, -3, 24, header_size=size)
    # Runs, line ends, a delta, odd literals with their pad, bitmap end.
    rle8 = bytes([3, 0x11, 0, 0, 0, 3, 0x21, 0x22, 0x23, 0, 1, 0x24, 0, 0,
                  0, 2, 1, 0, 2, 0x31, 0, 0, 9, 0x40, 0, 2, 0, 1, 0, 1])
    rle4 = bytes([5, 0x12, 0, 0, 0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 2, 1, 0,
                  1, 0x67, 0, 0, 7, 0x9A, 0, 1])
    seeds['rle8'] = bmp(4, 5, 8, compression=1, pixels=rle8)
    seeds['rle8_v5'] = bmp(4, 5, 8, compression=1, pixels=rle8,
                           header_size=124)
    seeds['rle8_cut'] = bmp(4, 5, 8, compression=1, pixels=rle8[:13])
    seeds['rle8_wide'] = bmp(300, 2, 8, compression=1,
                             pixels=bytes([0, 255]) + bytes(range(255)) +
                             bytes([0, 45, 0, 0, 255, 7, 0, 1]))
    seeds['rle4'] = bmp(5, 4, 4, compression=2, pixels=rle4)
    seeds['rle4_v4'] = bmp(5, 4, 4, compression=2, pixels=rle4,
                           header_size=108)
    seeds['rle4_overflow'] = bmp(3, 2, 4, compression=2,
                                 pixels=bytes([255, 0x12, 0, 2, 9, 9, 4, 5]))
    seeds['far_offset'] = bmp(4, 4, 8, off=0x80000000)
    seeds['bitfields16'] = bmp(4, 4, 16, compression=3)
    seeds['short_pixels'] = bmp(9, 9, 24, cut=14 + 40 + 30)
    seeds['short_table'] = bmp(3, 3, 8, cut=14 + 40 + 100)
    seeds['gap'] = bmp(3, 2, 4, off_extra=17, clr_used=5)
    seeds['header64'] = bmp(2, 2, 8, header_size=64)
    seeds['topdown'] = bmp(3, -3, 8)
    seeds['short_table_used'] = bmp(3, 3, 8, clr_used=2)[:14 + 40 + 8 + 12]
    seeds['zero_width'] = bmp(0, 4, 8)
    seeds['wide'] = bmp(33000, 1, 1)
    for name, data in seeds.items():
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
