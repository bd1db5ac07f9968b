"""bmpfiles.py - small BMP files for the tests of vestrola-convert, and
the one-file form run for reference. Needs no third-party module."""
import os
import struct
import subprocess


def stride(width, bits):
    return ((width * bits + 31) >> 3) & ~3


def bmp(width, height, bits, compression=0, cut=None, pixels=None,
        header=40, seed=0):
    """A BMP file with a 40-byte (or V5, header=124) header; pixels are a
    pattern that differs by seed unless given."""
    entries = (1 << bits) if bits <= 8 else 0
    info = struct.pack('<IiiHHIIiiII', header, width, height, 1, bits,
                       compression, 0, 2835, 2835, 0, 0)
    info += bytes(header - 40)
    table = bytes((i * 7 + k * 13 + seed) & 0xFF if k < 3 else 0
                  for i in range(entries) for k in range(4))
    if pixels is None:
        size = stride(width, bits) * abs(height)
        pattern = bytes((i * 31 + seed * 17 + (i >> 5)) & 0xFF
                        for i in range(997))
        pixels = (pattern * (size // len(pattern) + 1))[:size]
    off = 14 + len(info) + len(table)
    data = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    data += info + table + pixels
    return data[:cut] if cut is not None else data


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def one_file(tool, src, out, size):
    """The one-file form: (exit code, stderr, output bytes or None)."""
    if os.path.exists(out):
        os.remove(out)
    r = subprocess.run([tool, src, out, size], capture_output=True,
                       text=True, timeout=60)
    data = read(out) if os.path.exists(out) else None
    return r.returncode, r.stderr, data


def leftovers(folder, expected):
    """Names in folder other than the expected ones (temporary files)."""
    return sorted(set(os.listdir(folder)) - set(expected))
