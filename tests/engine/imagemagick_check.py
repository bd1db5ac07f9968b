#!/usr/bin/env python3
"""imagemagick_check.py VESTROLA_CONVERT WORKDIR - the BMP files that
ImageMagick writes by default (V5 headers; RLE8 at 8 bits) convert to the
same pixels as the same pictures stored plain with a 40-byte header.

Each picture is made here twice: as a plain bottom-up BMP with a 40-byte
header and as a PPM that ImageMagick (/usr/bin/convert, Debian's
imagemagick) turns into a BMP with its defaults, by way of GIF for the
palette pictures so that it keeps them at 4 and 8 bits. Both BMP files go
through vestrola-convert to several sizes, and the outputs must show the
same colour at every pixel, at the same bit depth. Exit 77 when ImageMagick
is missing. Needs no third-party Python module."""
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
import bmp  # noqa: E402

MAGICK = '/usr/bin/convert'
SKIP = 77


def plain_bmp(width, height, bits, palette, index_at, rgb_at):
    """A bottom-up BMP with a 40-byte header and 2^bits table entries."""
    at = rgb_at if bits == 24 else index_at
    pixels = b''.join(bmp.row([at(x, y) for x in range(width)], width, bits)
                      for y in range(height - 1, -1, -1))
    table = b''
    if bits <= 8:
        table = bmp.colour_table(list(palette) +
                                 [(0, 0, 0)] * ((1 << bits) - len(palette)))
    return bmp.file(bmp.info_header(width, height, bits,
                                    image_size=len(pixels)), table, pixels)


def ppm(width, height, rgb_at):
    data = bytearray()
    for y in range(height):
        for x in range(width):
            data += bytes(rgb_at(x, y))
    return b'P6\n%d %d\n255\n' % (width, height) + bytes(data)


def decode(path):
    """(bits, width, height, rows of RGB tuples, top row first) of a plain
    bottom-up BMP with a 40-byte header, as vestrola-convert writes."""
    with open(path, 'rb') as f:
        d = f.read()
    off, size = struct.unpack('<I', d[10:14])[0], struct.unpack('<I',
                                                                 d[14:18])[0]
    width, height, _, bits, comp = struct.unpack('<iiHHI', d[18:34])
    if size != 40 or comp != 0 or height <= 0:
        raise ValueError('%s: not a plain bottom-up picture' % path)
    table = []
    if bits <= 8:
        for i in range(1 << bits):
            b, g, r = d[54 + 4 * i:57 + 4 * i]
            table.append((r, g, b))
    rows = []
    st = bmp.stride(width, bits)
    for y in range(height):
        row = d[off + (height - 1 - y) * st:off + (height - y) * st]
        out = []
        for x in range(width):
            if bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
                out.append((r, g, b))
            else:
                bit = x * bits
                v = (row[bit // 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
                out.append(table[v])
        rows.append(out)
    return bits, width, height, rows


def header_of(path):
    with open(path, 'rb') as f:
        d = f.read(34)
    return struct.unpack('<I', d[14:18])[0], struct.unpack(
        '<H', d[28:30])[0], struct.unpack('<I', d[30:34])[0]


def main():
    tool, work = sys.argv[1], sys.argv[2]
    if not os.access(MAGICK, os.X_OK):
        print('ImageMagick (%s) is not installed' % MAGICK)
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    w, h = 37, 23

    def pal_picture(colors, step):
        pal = [((i * 53) % 256, (255 - i * 29) % 256, (i * 97 + 11) % 256)
               for i in range(colors)]
        idx = lambda x, y: (x // step + y * 3) % colors
        return pal, idx, lambda x, y: pal[idx(x, y)]

    pictures = []
    # 8 bits: 200 colours in short runs, written by ImageMagick as RLE8.
    pal, idx, rgb = pal_picture(200, 3)
    pictures.append(('p8', 8, pal, idx, rgb, (124, 8, 1)))
    # 4 bits: 12 colours.
    pal, idx, rgb = pal_picture(12, 4)
    pictures.append(('p4', 4, pal, idx, rgb, (124, 4, 0)))
    # 24 bits: every pixel its own colour.
    rgb = lambda x, y: ((x * 7 + y * 3) % 256, (x * y) % 256,
                        (x * 13 + y * 29) % 256)
    pictures.append(('rgb', 24, [], None, rgb, (124, 24, 0)))

    for name, bits, pal, idx, rgb, want_header in pictures:
        plain = os.path.join(work, name + '-plain.bmp')
        with open(plain, 'wb') as f:
            f.write(plain_bmp(w, h, bits, pal, idx, rgb))
        src = os.path.join(work, name + '.ppm')
        with open(src, 'wb') as f:
            f.write(ppm(w, h, rgb))
        magick = os.path.join(work, name + '-magick.bmp')
        if bits <= 8:
            gif = os.path.join(work, name + '.gif')
            subprocess.run([MAGICK, src, gif], check=True)
            src = gif
        subprocess.run([MAGICK, src, magick], check=True)
        got_header = header_of(magick)
        if got_header != want_header:
            failures.append('%s: ImageMagick wrote header/bits/compression '
                            '%r, the test expects %r' %
                            (name, got_header, want_header))
        for size in ('%dx%d' % (w, h), '640x480', '13x7', '100x3'):
            outs = []
            for which in (plain, magick):
                out = which[:-4] + '-' + size + '.bmp'
                r = subprocess.run([tool, which, out, size],
                                   capture_output=True, text=True)
                if r.returncode != 0 or r.stderr:
                    failures.append('%s %s: exit %d, %r' %
                                    (os.path.basename(which), size,
                                     r.returncode, r.stderr))
                    break
                outs.append(decode(out))
            if len(outs) == 2 and outs[0] != outs[1]:
                failures.append('%s %s: ImageMagick\'s file converts to '
                                'other pixels than the plain one' %
                                (name, size))
            elif len(outs) == 2 and outs[0][0] != bits:
                failures.append('%s %s: written at %d bits' %
                                (name, size, outs[0][0]))

    for f in failures:
        print('FAIL', f)
    print('%d failure(s)' % len(failures))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
