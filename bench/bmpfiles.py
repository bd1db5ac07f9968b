"""bmpfiles.py - the benchmarks' pictures: uncompressed BMP files of any
size and depth (1, 4, 8 or 24 bits), each row a turn of the one before,
so that no two neighbouring rows are alike; seed varies the bytes between
files of one size."""
import struct


def stride(w, bits):
    return ((w * bits + 31) >> 3) & ~3


def table(bits):
    return (4 << bits) if bits <= 8 else 0


def size(w, h, bits):
    """The whole file's size in bytes."""
    return 54 + table(bits) + stride(w, bits) * h


def data(w, h, bits, seed=0):
    image = stride(w, bits) * h
    pal = bytes((i * 37 + k * 11 + seed) & 0xFF if k < 3 else 0
                for i in range(table(bits) // 4) for k in range(4))
    row = bytes((x * 29 + (x >> 3) + seed) & 0xFF
                for x in range(stride(w, bits)))
    return b''.join([
        struct.pack('<2sIHHI', b'BM', size(w, h, bits), 0, 0,
                    54 + table(bits)),
        struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, image, 2835, 2835,
                    0, 0),
        pal] + [row[y % 7:] + row[:y % 7] for y in range(h)])


def make(path, w, h, bits, seed=0):
    with open(path, 'wb') as f:
        f.write(data(w, h, bits, seed))
