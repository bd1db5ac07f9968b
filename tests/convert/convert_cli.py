#!/usr/bin/env python3
"""convert_cli.py VESTROLA_CONVERT VERSION - the command line of
vestrola-convert: the argument forms of both the one-file and the batch
form, exit codes, what goes to standard output and standard error, that
nothing is written on a refusal, and the memory that a header promising
far more pixels than the file holds costs. Needs no third-party module."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
from bmp import picture  # noqa: E402
from checks import report  # noqa: E402


def main():
    tool, version = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            return os.path.join(tmp, name)

        files = {
            'ok.bmp': picture(6, 4, 8),
            'bitfields.bmp': picture(4, 4, 8, compression=3),
            # two rows of four pixels: a run each, line end, bitmap end
            'rle.bmp': picture(4, 2, 8, compression=1,
                                   pixels=bytes([4, 7, 0, 0, 4, 9, 0, 1])),
            'topdown.bmp': picture(3, -2, 24),
            # 62 bytes: a width whose 32-bit image size wraps to 4 bytes
            'wrap.bmp': picture(0x0AAAAAAB, 1, 24, pixels=bytes(8)),
            'short.bmp': picture(8, 8, 24, cut=54 + 10),
            'trunc.bmp': picture(4, 4, 8, cut=30),
            'text.bmp': b'hello, world: plain text, not a bitmap\n',
            'wide.bmp': picture(40000, 1, 1),
        }
        for name, data in files.items():
            with open(path(name), 'wb') as f:
                f.write(data)
        os.mkdir(path('dir'))
        os.mkfifo(path('pipe'))
        usage = 'usage: vestrola-convert INPUT OUTPUT WIDTHxHEIGHT'
        out = path('out.bmp')
        # '@name': a file in the scratch folder

        batch_usage = ('       vestrola-convert -s WIDTHxHEIGHT -o DIR '
                       '[OPTION]... [FILE]...')
        folder = path('d')
        batch = ['-s', '5x5', '-o', '@d']

        # args, exit code, text on stdout, text on stderr, output written
        cases = [
            (['--help'], 0, usage, None, False),
            (['-h'], 0, batch_usage, '', False),
            (['--version'], 0, 'vestrola-convert %s\n' % version, '', False),
            (['@ok.bmp', '--version'], 0, 'vestrola-convert %s\n' % version,
             '', False),
            # Usage errors name the argument at fault.
            (['-x'], 64, '', "vestrola-convert: unknown option '-x'\n" + usage,
             False),
            (['-qx', '@ok.bmp'], 64, '', "unknown option '-x' in '-qx'", False),
            (['--frob', '@ok.bmp'], 64, '', "unknown option '--frob'", False),
            (['--quiet=yes'] + batch + ['@ok.bmp'], 64, '',
             "option '--quiet' takes no value", False),
            (['@ok.bmp', '-s'], 64, '', "option '-s' needs a value", False),
            (['@ok.bmp', '-o', '@d', '--size'], 64, '',
             "option '--size' needs a value", False),
            (['-s', '0x5', '-o', '@d', '@ok.bmp'], 64, '', "bad size '0x5'",
             False),
            (['--size=5x', '-o', '@d', '@ok.bmp'], 64, '', "bad size '5x'",
             False),
            (['-s', '5x5', '@ok.bmp'], 64, '', 'missing -o DIR', False),
            (['-o', '@d', '@ok.bmp'], 64, '', 'missing -s WIDTHxHEIGHT', False),
            (['-v', '@ok.bmp', '@out.bmp', '5x5'], 64, '',
             'missing -s WIDTHxHEIGHT', False),
            (batch, 64, '', 'no files to convert', False),
            (batch + ['-0', '@ok.bmp'], 64, '', '-0 needs --files-from', False),
            (batch + ['-o', ''], 64, '', "empty folder name for -o", False),
            (batch + ['-j', '0', '@ok.bmp'], 64, '',
             "bad number of jobs '0' (1 to 1024)", False),
            (batch + ['--jobs=1025', '@ok.bmp'], 64, '',
             "bad number of jobs '1025'", False),
            (batch + ['-jtwo', '@ok.bmp'], 64, '', "bad number of jobs 'two'",
             False),
            (batch + ['--files-from', '@nolist'], 1, '',
             'vestrola-convert: {tmp}/nolist: The file was not found or '
             'could not be opened\n', False),
            # "--" ends the options: a name may then begin with "-".
            (['--', '@ok.bmp', '@out.bmp', '5x5'], 0, '', '', True),
            (['--', '-ok.bmp', '@out.bmp', '5x5'], 1, '',
             'vestrola-convert: -ok.bmp: The file was not found', False),
            ([], 64, None, usage, False),
            (['@ok.bmp', out], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '5x5', 'extra'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '0x5'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '5x0'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '640x'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', 'x480'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', 'abc'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '32768x1'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '1x99999999999999999999'], 64, None, usage,
             False),
            (['@ok.bmp', '@out.bmp', '-5x5'], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '5x5 '], 64, None, usage, False),
            (['@ok.bmp', '@out.bmp', '640x480'], 0, '', '', True),
            (['@ok.bmp', '@out.bmp', '1x1'], 0, '', '', True),
            (['@ok.bmp', '@out.bmp', '32767x1'], 0, '', '', True),
            (['@missing.bmp', '@out.bmp', '5x5'], 1, '',
             'vestrola-convert: {tmp}/missing.bmp: The file was not found '
             'or could not be opened', False),
            (['@trunc.bmp', '@out.bmp', '5x5'], 3, '',
             'vestrola-convert: {tmp}/trunc.bmp: The end of the file was '
             'encountered unexpectedly', False),
            (['@text.bmp', '@out.bmp', '5x5'], 4, '',
             'vestrola-convert: {tmp}/text.bmp: Unsupported file format '
             '(file does not contain a DIB)', False),
            (['@bitfields.bmp', '@out.bmp', '5x5'], 5, '',
             'vestrola-convert: {tmp}/bitfields.bmp: Unsupported file format '
             '(DIB is compressed)', False),
            (['@rle.bmp', '@out.bmp', '5x5'], 0, '', '', True),
            (['@topdown.bmp', '@out.bmp', '6x4'], 0, '', '', True),
            (['@ok.bmp', '@dir/none/out.bmp', '5x5'], 7, '',
             'vestrola-convert: {tmp}/dir/none/out.bmp: Error creating '
             'output file', False),
            # Only regular files are written: a device, or a pipe that has
            # no reader, is refused at once.
            (['@ok.bmp', '/dev/full', '64x64'], 7, '',
             'vestrola-convert: /dev/full: Error creating output file', False),
            (['@ok.bmp', '@pipe', '64x64'], 7, '',
             'vestrola-convert: {tmp}/pipe: Error creating output file', False),
            # Out-of-range pictures are refused as they are read.
            (['@wide.bmp', '@out.bmp', '5x5'], 10, '',
             'vestrola-convert: {tmp}/wide.bmp: The bitmap must be 1 to 32767 '
             'pixels wide and high, with rows of at most 65532 bytes', False),
            (['@wrap.bmp', '@out.bmp', '5x5'], 10, '',
             'vestrola-convert: {tmp}/wrap.bmp: The bitmap must be 1 to 32767 '
             'pixels wide and high, with rows of at most 65532 bytes', False),
            # The reader's warning, then the conversion goes on.
            (['@short.bmp', '@out.bmp', '4x4'], 0, '',
             'Warning: The end of the file was encountered unexpectedly.',
             True),
        ]
        for args, code, stdout, stderr, written in cases:
            if os.path.exists(out):
                os.remove(out)
            shutil.rmtree(folder, ignore_errors=True)
            argv = [tool] + [path(a[1:]) if a.startswith('@') else a
                             for a in args]
            r = subprocess.run(argv, capture_output=True, text=True,
                               timeout=30)
            label = ' '.join(args)
            if r.returncode != code:
                failures.append('%s: exit %d, expected %d (stderr %r)'
                                % (label, r.returncode, code, r.stderr))
            for got, want, stream in ((r.stdout, stdout, 'stdout'),
                                      (r.stderr, stderr, 'stderr')):
                if want is None:
                    continue
                want = want.format(tmp=tmp)
                if want == '' and got != '':
                    failures.append('%s: %s not empty: %r'
                                    % (label, stream, got))
                elif want not in got:
                    failures.append('%s: %s %r lacks %r'
                                    % (label, stream, got, want))
            if code == 64 and os.path.exists(folder):
                failures.append('%s: the output folder was made' % label)
            if os.path.exists(out) != written:
                failures.append('%s: output %s' % (
                    label, 'written' if not written else 'missing'))
            if written and code == 0:
                w, h = (int(v) for v in args[-1].split('x'))
                with open(out, 'rb') as f:
                    head = f.read(26)
                if struct.unpack('<ii', head[18:26]) != (w, h):
                    failures.append('%s: output is not %dx%d' % (label, w, h))

        # A 54-byte header that promises 21844 x 32767 pixels at 24 bits
        # (2 GB) converts after the warning in a few megabytes: what the
        # file does not hold costs no memory.
        with open(path('huge.bmp'), 'wb') as f:
            f.write(picture(21844, 32767, 24, pixels=b''))
        if os.path.exists(out):
            os.remove(out)
        quiet = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0)
                 for fd in (1, 2)]
        pid = os.posix_spawn(tool, [tool, path('huge.bmp'), out, '16x8'],
                             os.environ, file_actions=quiet)
        _, status, usage_ = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            failures.append('huge.bmp: exit status %d' % status)
        # AddressSanitizer writes a shadow byte for every 8 of a new block.
        with open(tool, 'rb') as f:
            shadow = 2147385336 // 8 // 1024 if b'__asan_init' in f.read() else 0
        if usage_.ru_maxrss >= 64 * 1024 + shadow:
            failures.append('huge.bmp: %d KB resident' % usage_.ru_maxrss)
        if not os.path.exists(out):
            failures.append('huge.bmp: output missing')

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
