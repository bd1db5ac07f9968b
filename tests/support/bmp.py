"""bmp.py - the one maker of BMP files for the Python tests, checks and
benchmarks: the headers, colour tables and rows of a file, and the two
patterned pictures the tests and the benchmarks convert. Needs no
third-party module. Scripts outside tests/support put this folder on
sys.path (or PYTHONPATH) to import it."""
import struct

# 72 dots an inch, as the tests' pictures and the program's outputs say.
DOTS_PER_METRE = 2835


def stride(width, bits):
    """Bytes in one stored row: padded to a multiple of four."""
    return ((width * bits + 31) >> 3) & ~3


def info_header(width, height, bits, compression=0, image_size=0, size=40):
    """A 3.x header, or a longer one (size=108 or 124) whose extra fields
    are zero."""
    return struct.pack('<IiiHHIIiiII', size, width, height, 1, bits, compression, image_size,
                       DOTS_PER_METRE, DOTS_PER_METRE, 0, 0) + bytes(size - 40)


def core_header(width, height, bits):
    """The 12-byte OS/2 header."""
    return struct.pack('<IHHHH', 12, width, height, 1, bits)


def colour_table(colours, quads=True):
    """(r, g, b) entries stored blue first: four bytes each for a 3.x
    header, three for the OS/2 one."""
    pad = b'\0' if quads else b''
    return b''.join(bytes((b, g, r)) + pad for r, g, b in colours)


def row(values, width, bits, pad=0):
    """One stored row: values are indices at 1, 4 and 8 bits, (r, g, b) at
    24, packed from the top bit; the bytes past the last pixel are pad."""
    out = bytearray([pad]) * stride(width, bits)
    used = (width * bits + 7) // 8
    out[:used] = bytes(used)
    for x, v in enumerate(values):
        if bits == 24:
            out[3 * x:3 * x + 3] = bytes((v[2], v[1], v[0]))
        else:
            bit = x * bits
            out[bit >> 3] |= v << (8 - bits - (bit & 7))
    return bytes(out)


def file(header, table, pixels):
    """The whole file: the 14-byte file header before the rest."""
    off = 14 + len(header) + len(table)
    return (struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off) +
            header + table + pixels)


def picture(width, height, bits, compression=0, cut=None, pixels=None,
            header=40, seed=0):
    """The converter tests' file: a 40-byte (or longer, header=124) header
    with a zero image size, a full table whose colours and a pixel pattern
    that differ by seed; pixels given as bytes replace the pattern, and cut
    keeps only the first bytes."""
    entries = (1 << bits) if bits <= 8 else 0
    table = bytes((i * 7 + k * 13 + seed) & 0xFF if k < 3 else 0
                  for i in range(entries) for k in range(4))
    if pixels is None:
        size = stride(width, bits) * abs(height)
        pattern = bytes((i * 31 + seed * 17 + (i >> 5)) & 0xFF
                        for i in range(997))
        pixels = (pattern * (size // len(pattern) + 1))[:size]
    data = file(info_header(width, height, bits, compression, size=header),
                table, pixels)
    return data[:cut] if cut is not None else data


def table_size(bits):
    """Bytes in a full table of a 3.x header."""
    return (4 << bits) if bits <= 8 else 0


def file_size(width, height, bits):
    """The size of a turned() file in bytes."""
    return 54 + table_size(bits) + stride(width, bits) * height


def turned(width, height, bits, seed=0):
    """The benchmarks' file, uncompressed at any size: each row a turn of
    the one before, so that no two neighbouring rows are alike; seed
    varies the bytes between files of one size. Its header gives the
    image size."""
    image = stride(width, bits) * height
    table = bytes((i * 37 + k * 11 + seed) & 0xFF if k < 3 else 0
                  for i in range(table_size(bits) // 4) for k in range(4))
    line = bytes((x * 29 + (x >> 3) + seed) & 0xFF
                 for x in range(stride(width, bits)))
    pixels = b''.join(line[y % 7:] + line[:y % 7] for y in range(height))
    return file(info_header(width, height, bits, image_size=image), table,
                pixels)


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()
