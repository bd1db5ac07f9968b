#!/usr/bin/env python3
"""batch_cli.py VESTROLA_CONVERT - the batch form of vestrola-convert
(-s WxH -o DIR FILE...): every file converted byte for byte as the
one-file form converts it, with the same result codes and messages; the
exit status of the first failure in the order given; clashing names,
unwritable folders, lists of names, -q and -v. Needs no third-party
module."""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
from bmp import picture, read, write  # noqa: E402
from checks import leftovers, one_file, report  # noqa: E402

PROGRAM = 'vestrola-convert'
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


_reachable = {}


def reachable(tool):
    """A copy of the tool that nobody may run: the build folder may lie
    in a home that other users cannot enter (a checkout under /root)."""
    if tool not in _reachable:
        folder = tempfile.mkdtemp(prefix='vestrola-tool-')
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, os.path.basename(tool))
        shutil.copy2(tool, copy)
        _reachable[tool] = copy
    return _reachable[tool]


def run(tool, args, user=None, **kw):
    if user:
        tool = reachable(tool)

    def drop():
        # Permissions do not hold for root: the run becomes nobody.
        os.setgroups([])
        os.setresgid(65534, 65534, 65534)
        os.setresuid(65534, 65534, 65534)
    return subprocess.run([tool] + args, capture_output=True, timeout=120,
                          preexec_fn=drop if user else None, **kw)


# name in the scratch folder -> contents; None: no such file
INPUTS = [
    ('one.bmp', picture(13, 7, 1)),
    ('four.bmp', picture(9, 5, 4, seed=1)),
    ('eight.bmp', picture(21, 11, 8, seed=2)),
    ('true.bmp', picture(10, 6, 24, seed=3)),
    ('topdown.bmp', picture(5, -4, 24, seed=4)),
    ('v5.bmp', picture(6, 6, 8, header=124, seed=5)),
    # two rows of four pixels: a run each, line end, bitmap end
    ('rle8.bmp', picture(4, 2, 8, compression=1,
                         pixels=bytes([4, 7, 0, 0, 4, 9, 0, 1]))),
    ('rle4.bmp', picture(4, 2, 4, compression=2,
                         pixels=bytes([4, 0x12, 0, 0, 4, 0x34, 0, 1]))),
    ('short.bmp', picture(8, 8, 24, cut=54 + 10)),
    ('trunc.bmp', picture(4, 4, 8, cut=30)),
    ('text.bmp', b'plain text, not a bitmap\n'),
    ('bitfields.bmp', picture(4, 4, 8, compression=3)),
    ('wide.bmp', picture(40000, 1, 1)),
    ('missing.bmp', None),
    ('a folder', 'dir'),
    ('name with spaces.bmp', picture(3, 3, 8, seed=6)),
]


def make_inputs(tmp):
    src = os.path.join(tmp, 'src')
    os.mkdir(src)
    for name, data in INPUTS:
        if data == 'dir':
            os.mkdir(os.path.join(src, name))
        elif data is not None:
            write(os.path.join(src, name), data)
    return src


def same_as_one_file(tool, tmp, src):
    """Each input through both forms, at two sizes and job counts."""
    names = [n for n, _ in INPUTS]
    for size, jobs in (('640x480', '3'), ('7x3', '1'), ('33x65', '16')):
        ref = {}
        for name in names:
            ref[name] = one_file(tool, os.path.join(src, name),
                                 os.path.join(tmp, 'ref.bmp'), size)
        out = os.path.join(tmp, 'out-' + size)
        r = run(tool, ['-s', size, '-o', out, '-j', jobs] +
                [os.path.join(src, n) for n in names])
        err = r.stderr.decode()
        label = 'batch %s -j %s' % (size, jobs)
        first = next(ref[n][0] for n in names if ref[n][0] != 0)
        check(r.returncode == first, '%s: exit %d, expected %d' %
              (label, r.returncode, first))
        check(r.stdout == b'', '%s: stdout %r' % (label, r.stdout))
        failed = 0
        for name in names:
            code, one_err, data = ref[name]
            path = os.path.join(src, name)
            got = os.path.join(out, name)
            got_data = read(got) if os.path.isfile(got) else None
            check(got_data == data, '%s: %s differs from the one-file form '
                  '(%s)' % (label, name, 'missing' if got_data is None
                            else '%d bytes' % len(got_data)))
            # The one-file form's text, each line named by the input.
            for line in one_err.splitlines():
                if line.startswith(PROGRAM + ': '):
                    line = line.split(': ', 2)[2]
                want = '%s: %s: %s\n' % (PROGRAM, path, line)
                check(want in err, '%s: stderr lacks %r' % (label, want))
            failed += code != 0
        summary = '%s: %d of %d files failed\n' % (PROGRAM, failed, len(names))
        check(err.endswith(summary), '%s: stderr does not end with %r: %r' %
              (label, summary, err[-200:]))
        check(len(err.splitlines()) == failed + 2,
              '%s: %d lines on stderr, expected %d failures, the warning and '
              'the summary' % (label, len(err.splitlines()), failed))
        check(leftovers(out, [n for n in names if ref[n][2] is not None]) == [],
              '%s: extra files %s' % (label, leftovers(out, names)))


def first_failure_decides(tool, tmp, src):
    ok, trunc, text = 'eight.bmp', 'trunc.bmp', 'text.bmp'
    cases = [
        ([ok, trunc, ok.replace('eight', 'four'), 'missing.bmp'], 3),
        (['missing.bmp', 'one.bmp', trunc], 1),
        (['one.bmp', 'four.bmp', text], 4),
        (['one.bmp', 'four.bmp'], 0),
    ]
    for names, code in cases:
        for jobs in ('1', '4'):
            out = os.path.join(tmp, 'order')
            shutil.rmtree(out, ignore_errors=True)
            r = run(tool, ['-j', jobs, '-s', '4x4', '-o', out] +
                    [os.path.join(src, n) for n in names])
            check(r.returncode == code, '%s -j %s: exit %d, expected %d' %
                  (names, jobs, r.returncode, code))
            # One bad file never stops the others.
            for n in names:
                good = n in ('eight.bmp', 'four.bmp', 'one.bmp')
                check(os.path.isfile(os.path.join(out, n)) == good,
                      '%s -j %s: %s %s' % (names, jobs, n,
                                           'missing' if good else 'written'))


def clashes_refused(tool, tmp, src):
    os.makedirs(os.path.join(tmp, 'a'))
    os.makedirs(os.path.join(tmp, 'b'))
    for d in 'ab':
        write(os.path.join(tmp, d, 'x.bmp'), picture(4, 4, 8))
    ax, bx = os.path.join(tmp, 'a', 'x.bmp'), os.path.join(tmp, 'b', 'x.bmp')
    out = os.path.join(tmp, 'clash')
    cases = [
        ([ax, bx], '%s and %s would both be written as %s/x.bmp' % (ax, bx,
                                                                     out)),
        ([ax, os.path.join(src, 'one.bmp'), ax],
         '%s and %s would both be written as %s/x.bmp' % (ax, ax, out)),
        ([os.path.join(src, 'one.bmp'), bx + '/'], None),
    ]
    for inputs, message in cases:
        r = run(tool, ['-s', '4x4', '-o', out] + inputs)
        if message is None:
            # A trailing slash still names x.bmp: no clash, but no file.
            check(r.returncode == 1, 'x.bmp/: exit %d' % r.returncode)
            continue
        check(r.returncode == 64, '%s: exit %d' % (inputs, r.returncode))
        check(message in r.stderr.decode(), '%s: stderr %r lacks %r' %
              (inputs, r.stderr, message))
        check(not os.path.exists(out), '%s: something was written' % inputs)
        shutil.rmtree(out, ignore_errors=True)

    # Names in the output folder that lead to one file: a symlink to
    # another name there (as the name or as the path), or a hard link.
    one, four = os.path.join(src, 'one.bmp'), os.path.join(src, 'four.bmp')
    linked = os.path.join(tmp, 'linked')
    for label, make in (
            ('a symlink', lambda: os.symlink('four.bmp',
                                             os.path.join(linked, 'one.bmp'))),
            ('a symlink by path',
             lambda: os.symlink(os.path.join(linked, '.', 'four.bmp'),
                                os.path.join(linked, 'one.bmp'))),
            ('a hard link', lambda: os.link(os.path.join(linked, 'four.bmp'),
                                            os.path.join(linked, 'one.bmp')))):
        shutil.rmtree(linked, ignore_errors=True)
        os.mkdir(linked)
        write(os.path.join(linked, 'four.bmp'), b'old')
        make()
        for jobs in ('1', '2'):
            r = run(tool, ['-j', jobs, '-s', '4x4', '-o', linked, one, four])
            message = '%s and %s would both be written as %s/four.bmp' % (
                one, four, linked)
            check(r.returncode == 64, '%s -j %s: exit %d' % (label, jobs,
                                                            r.returncode))
            check(message in r.stderr.decode(), '%s: stderr %r lacks %r' %
                  (label, r.stderr, message))
            check(read(os.path.join(linked, 'four.bmp')) == b'old',
                  '%s -j %s: the file was written' % (label, jobs))
            check(sorted(os.listdir(linked)) == ['four.bmp', 'one.bmp'],
                  '%s -j %s: left %s' % (label, jobs, os.listdir(linked)))


def folders(tool, tmp, src):
    good = [os.path.join(src, n) for n in ('one.bmp', 'eight.bmp')]
    # Made when missing, with its parents.
    deep = os.path.join(tmp, 'new', 'deeper', 'out')
    r = run(tool, ['-s', '3x3', '-o', deep] + good)
    check(r.returncode == 0 and sorted(os.listdir(deep)) ==
          ['eight.bmp', 'one.bmp'], 'new folder: exit %d, %s' %
          (r.returncode, os.listdir(deep) if os.path.isdir(deep) else None))

    root = os.getuid() == 0
    locked = os.path.join(tmp, 'locked')
    os.mkdir(locked, 0o555)
    os.chmod(locked, 0o555)
    cases = [
        # an existing folder that may not be written: each file fails
        (locked, 7, ['%s: %s: Error creating output file\n' % (PROGRAM, g)
                     for g in good] +
         ['%s: 2 of 2 files failed\n' % PROGRAM]),
        # a folder that cannot be made
        (os.path.join(locked, 'sub'), 7,
         ['%s: %s/sub: cannot make the output folder: Permission denied\n'
          % (PROGRAM, locked)]),
        # a file where the folder should be
        (good[0], 7, ['%s: %s: cannot make the output folder: Not a '
                      'directory\n' % (PROGRAM, good[0])]),
    ]
    before = read(good[0])
    for out, code, lines in cases:
        r = run(tool, ['-s', '3x3', '-o', out] + good, user=root)
        err = r.stderr.decode()
        check(r.returncode == code, '%s: exit %d, expected %d (%r)' %
              (out, r.returncode, code, err))
        for line in lines:
            check(line in err, '%s: stderr %r lacks %r' % (out, err, line))
    check(os.listdir(locked) == [], 'locked folder: %s' % os.listdir(locked))
    check(read(good[0]) == before, 'the input was changed')
    os.chmod(locked, 0o755)

    # A link planted by another user in a sticky folder anyone may write
    # leads the folder maker nowhere; the user's own link is followed.
    if not root:
        return
    sticky, victim = os.path.join(tmp, 'sticky'), os.path.join(tmp, 'victim')
    os.mkdir(sticky)
    os.chmod(sticky, 0o1777)
    os.mkdir(victim, 0o700)
    for label, owner, made in (('another user\'s link', 65534, False),
                               ('the user\'s own link', 0, True)):
        link = os.path.join(sticky, 'evil')
        os.symlink(victim, link)
        os.lchown(link, owner, owner)
        r = run(tool, ['-s', '5x5', '-o', os.path.join(link, 'made', 'here'),
                       good[0]])
        err = r.stderr.decode()
        if made:
            check(r.returncode == 0 and os.path.isfile(
                os.path.join(victim, 'made', 'here', 'one.bmp')),
                '%s: exit %d, %r' % (label, r.returncode, err))
        else:
            line = ('%s: %s/made/here: cannot make the output folder: '
                    'Permission denied\n' % (PROGRAM, link))
            check(r.returncode == 7 and line in err,
                  '%s: exit %d, %r' % (label, r.returncode, err))
            check(os.listdir(victim) == [], '%s: made %s' %
                  (label, os.listdir(victim)))
        os.unlink(link)
        shutil.rmtree(os.path.join(victim, 'made'), ignore_errors=True)


def dying_worker(tool, tmp, src):
    """A worker that dies (the file size limit ends it) fails its own file
    only: a new worker takes the files after it."""
    import resource
    big = os.path.join(tmp, 'big24.bmp')
    write(big, picture(64, 48, 24, seed=7))
    small = []
    for k in range(3):
        small.append(os.path.join(tmp, 'small%d.bmp' % k))
        write(small[-1], picture(8, 8, 1, seed=k))
    ref = os.path.join(tmp, 'ref.bmp')
    limit = 200 * 1024  # a 300x300 copy: 270,054 bytes at 24 bits

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    lost = '%s: %s: the conversion ended by signal %d (%s)\n' % (
        PROGRAM, big, signal.SIGXFSZ, signal.strsignal(signal.SIGXFSZ))
    for order in ([big] + small, [small[0], big, small[1], small[2]],
                  small + [big, big.replace('big24', 'big24b')]):
        if order[-1].endswith('big24b.bmp'):
            shutil.copy(big, order[-1])
        for jobs in ('1', '2'):
            label = '%s -j %s' % ([os.path.basename(n) for n in order], jobs)
            out = os.path.join(tmp, 'dying')
            shutil.rmtree(out, ignore_errors=True)
            r = subprocess.run([tool, '-j', jobs, '-s', '300x300', '-o', out] +
                               order, capture_output=True, timeout=120,
                               preexec_fn=limited)
            err = r.stderr.decode()
            bad = [n for n in order if 'big24' in n]
            check(r.returncode == 70, '%s: exit %d' % (label, r.returncode))
            check(lost in err and 'not converted' not in err,
                  '%s: stderr %r' % (label, err))
            check('%s: %d of %d files failed\n' % (PROGRAM, len(bad),
                                                   len(order)) in err,
                  '%s: no summary in %r' % (label, err))
            check(leftovers(out, [os.path.basename(n) for n in small]) == [],
                  '%s: left %s' % (label, os.listdir(out)))
            for n in small:
                _, _, data = one_file(tool, n, ref, '300x300')
                got = os.path.join(out, os.path.basename(n))
                check(os.path.isfile(got) and read(got) == data,
                      '%s: %s not converted' % (label, os.path.basename(n)))


def names_shown_quoted(tool, tmp, src):
    """Names with control bytes or invalid UTF-8 reach the messages quoted
    as ls shows them; plain names as they are."""
    folder = os.path.join(tmp, 'odd')
    os.mkdir(folder)
    esc = os.path.join(folder, '\x1b]0;owned\x07.bmp').encode()
    bad = os.path.join(folder, 'caf\xe9.bmp').encode('latin-1')
    shown_esc = ("'%s/'$'\\033'']0;owned'$'\\a''.bmp'" % folder).encode()
    shown_bad = ("'%s/caf'$'\\351''.bmp'" % folder).encode()
    text = b': Unsupported file format (file does not contain a DIB)\n'
    for name in (esc, bad):
        write(name, b'plain text, not a bitmap\n')
    prog = PROGRAM.encode()
    # the one-file form, the batch form
    r = subprocess.run([tool.encode(), esc, os.path.join(tmp, 'o.bmp'),
                        b'4x4'], capture_output=True, timeout=60)
    check(r.returncode == 4 and r.stderr == prog + b': ' + shown_esc + text,
          'one-file form: %r' % r.stderr)
    out = os.path.join(tmp, 'odd-out').encode()
    r = subprocess.run([tool.encode(), b'-s', b'4x4', b'-o', out, esc, bad],
                       capture_output=True, timeout=60)
    err = r.stderr
    check(r.returncode == 4 and prog + b': ' + shown_esc + text in err and
          prog + b': ' + shown_bad + text in err and b'\x1b' not in err,
          'batch form: %r' % err)
    # -v names the copies quoted too; a plain name stays as it is.
    good = os.path.join(folder, 'new\nline.bmp')
    write(good, picture(3, 3, 8))
    r = subprocess.run([tool, '-v', '-s', '4x4', '-o', out.decode(), good],
                       capture_output=True, timeout=60)
    want = "'%s/new'$'\\n''line.bmp' -> '%s/new'$'\\n''line.bmp'\n" % (
        folder, out.decode())
    check(r.returncode == 0 and r.stdout.decode() == want,
          '-v: %r, expected %r' % (r.stdout, want))


def lists_of_names(tool, tmp, src):
    # Names as find gives them: any byte but NUL, a newline included.
    odd = ['new\nline.bmp', ' lead.bmp', 'tab\there.bmp', '-dash.bmp']
    for n in odd:
        write(os.path.join(src, n), picture(5, 5, 8, seed=len(n)))
    many = os.path.join(tmp, 'many')
    os.mkdir(many)
    for i in range(300):
        write(os.path.join(many, 'p%03d.bmp' % i),
              picture(4 + i % 9, 3, 24, seed=i))
    out = os.path.join(tmp, 'listed')
    cases = []
    # find -print0 | vestrola-convert -0 --files-from -
    found = subprocess.run(['find', many, src, '-name', '*.bmp', '-type', 'f',
                            '-print0'],
                           capture_output=True).stdout
    names = [n.decode() for n in found.split(b'\0') if n]
    names = [n for n in names if os.path.basename(n) not in
             ('short.bmp', 'trunc.bmp', 'text.bmp', 'bitfields.bmp',
              'wide.bmp')]
    cases.append((['-0', '--files-from', '-'],
                  b'\0'.join(n.encode() for n in names) + b'\0', names))
    # one name a line, blank lines skipped, beside names given as arguments
    plain = [os.path.join(src, n) for n in ('one.bmp', 'four.bmp')]
    listfile = os.path.join(tmp, 'list.txt')
    write(listfile, ('\n' + plain[1] + '\n\n').encode())
    cases.append((['--files-from=' + listfile, plain[0]], None, plain))
    # NUL-separated from a file, with --null
    nullfile = os.path.join(tmp, 'list.nul')
    write(nullfile, ('\0'.join(os.path.join(src, n) for n in odd)).encode())
    cases.append((['--null', '--files-from', nullfile], None,
                  [os.path.join(src, n) for n in odd]))
    for args, stdin, expect in cases:
        shutil.rmtree(out, ignore_errors=True)
        r = run(tool, ['-s', '6x4', '-o', out] + args, input=stdin)
        check(r.returncode == 0, '%s: exit %d (%r)' % (args, r.returncode,
                                                       r.stderr[:300]))
        got = sorted(os.listdir(out)) if os.path.isdir(out) else []
        check(got == sorted(os.path.basename(n) for n in expect),
              '%s: wrote %d files, expected %d' % (args, len(got), len(expect)))
    ref = os.path.join(tmp, 'ref.bmp')
    for n in odd:
        _, _, data = one_file(tool, os.path.join(src, n), ref, '6x4')
        check(read(os.path.join(out, n)) == data, '%r differs' % n)


def replaces_like_one_file(tool, tmp, src):
    """An existing output is replaced whole and keeps its mode, as the
    one-file form replaces it."""
    for form in ('one-file', 'batch'):
        out = os.path.join(tmp, 'replace-' + form)
        os.mkdir(out)
        target = os.path.join(out, 'eight.bmp')
        write(target, b'old contents ' * 1000)
        os.chmod(target, 0o640)
        if form == 'batch':
            r = run(tool, ['-s', '8x8', '-o', out,
                           os.path.join(src, 'eight.bmp')])
        else:
            r = run(tool, [os.path.join(src, 'eight.bmp'), target, '8x8'])
        check(r.returncode == 0, '%s replace: exit %d' % (form, r.returncode))
        check(stat.S_IMODE(os.stat(target).st_mode) == 0o640,
              '%s replace: mode %o' % (form, os.stat(target).st_mode))
        check(leftovers(out, ['eight.bmp']) == [],
              '%s replace: extra %s' % (form, os.listdir(out)))
    check(read(os.path.join(tmp, 'replace-batch', 'eight.bmp')) ==
          read(os.path.join(tmp, 'replace-one-file', 'eight.bmp')),
          'replaced outputs differ')


def how_much_is_said(tool, tmp, src):
    names = ['one.bmp', 'short.bmp', 'missing.bmp', 'four.bmp']
    paths = [os.path.join(src, n) for n in names]
    out = os.path.join(tmp, 'said')
    warning = '%s: %s: Warning: The end of the file' % (PROGRAM, paths[1])
    failure = ('%s: %s: The file was not found or could not be opened\n'
               % (PROGRAM, paths[2]))
    summary = '%s: 1 of 4 files failed\n' % PROGRAM
    written = ''.join('%s -> %s/%s\n' % (p, out, n)
                      for p, n in zip(paths, names) if n != 'missing.bmp')
    # options, stdout, lines on stderr, lines not on stderr
    cases = [
        ([], '', [warning, failure, summary], []),
        (['-q'], '', [failure, summary], [warning]),
        (['-v'], written, [warning, failure, summary], []),
        (['--verbose', '--quiet'], '', [failure, summary], [warning]),
    ]
    for opts, stdout, present, absent in cases:
        shutil.rmtree(out, ignore_errors=True)
        r = run(tool, opts + ['-j', '1', '-s', '2x2', '-o', out] + paths)
        err, got = r.stderr.decode(), r.stdout.decode()
        check(r.returncode == 1, '%s: exit %d' % (opts, r.returncode))
        check(got == stdout, '%s: stdout %r, expected %r' % (opts, got, stdout))
        for line in present:
            check(line in err, '%s: stderr %r lacks %r' % (opts, err, line))
        for line in absent:
            check(line not in err, '%s: stderr %r has %r' % (opts, err, line))
    # Not a terminal: no progress, nothing at all on success.
    shutil.rmtree(out, ignore_errors=True)
    r = run(tool, ['-s', '2x2', '-o', out, paths[0], paths[3]])
    check(r.returncode == 0 and r.stdout == b'' and r.stderr == b'',
          'quiet success: exit %d, %r %r' % (r.returncode, r.stdout, r.stderr))


def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        # Readable for the unprivileged runs.
        os.chmod(tmp, 0o755)
        src = make_inputs(tmp)
        for test in (same_as_one_file, first_failure_decides, clashes_refused,
                     folders, lists_of_names, replaces_like_one_file,
                     how_much_is_said, dying_worker, names_shown_quoted):
            before = len(failures)
            test(tool, tmp, src)
            print('%-24s %s' % (test.__name__, 'ok' if len(failures) == before
                                else 'FAILED'))
    for copy in _reachable.values():
        shutil.rmtree(os.path.dirname(copy), ignore_errors=True)
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
