#!/usr/bin/env python3
"""wine_batch.py --exe VESTROLA_CONVERT_EXE --native VESTROLA_CONVERT
--keys CONSOLE_KEYS_EXE - vestrola-convert.exe under Wine beside the
native converter: a batch of many files gives the native batch's bytes,
exit status and messages (failures included); clashing names are
refused as natively, and also names that differ only in case, which
Windows takes for one file; names beyond every code page work in both
forms and in a list of names; Ctrl+C stops either form as SIGINT does,
leaving finished copies whole and no temporary file; workers whose batch
was ended from outside end too; a worker killed fails its file alone. Needs WINEPREFIX
set up and no third-party module. Prints "wine convert: N passed, M
failed"."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', 'support'))
from batch_cli import INPUTS, make_inputs  # noqa: E402  the native table
from bmp import picture as bmp, read, write  # noqa: E402
from checks import leftovers  # noqa: E402

PROGRAM = 'vestrola-convert'


class Run:
    def __init__(self, args):
        self.exe = os.path.abspath(args.exe)
        self.native = os.path.abspath(args.native)
        self.keys = os.path.abspath(args.keys)
        self.passed = self.failed = 0
        self.problems = []

    def check(self, ok, what):
        if not ok:
            self.problems.append(what)

    def wine(self, args, cwd):
        return subprocess.run(['wine', self.exe] + args, cwd=cwd,
                              capture_output=True, timeout=300)

    def host(self, args, cwd):
        return subprocess.run([self.native] + args, cwd=cwd,
                              capture_output=True, timeout=300)

    def case(self, name, fn, tmp):
        self.problems = []
        folder = os.path.join(tmp, name)
        os.mkdir(folder)
        try:
            fn(self, folder)
        except Exception as e:  # a case that breaks fails alone
            self.problems.append('%s: %r' % (type(e).__name__, e))
        if self.problems:
            self.failed += 1
            print('FAIL %s' % name)
            for p in self.problems:
                print('  ' + p)
        else:
            self.passed += 1
            print('PASS %s' % name)


def text(stream):
    """What a Windows program wrote, with its CRLF line ends as LF."""
    return stream.replace(b'\r\n', b'\n').decode('utf-8', 'replace')


def same(run, what, native, wine, ordered=True):
    """The two runs' exit status and messages; failures may come in either
    order from several workers, the summary last."""
    run.check(wine.returncode == native.returncode, '%s: exit %d, native %d'
              % (what, wine.returncode, native.returncode))
    for label, a, b in (('stdout', native.stdout, wine.stdout),
                        ('stderr', native.stderr, wine.stderr)):
        a, b = text(a).splitlines(), text(b).splitlines()
        if not ordered:
            a, b = sorted(a[:-1]) + a[-1:], sorted(b[:-1]) + b[-1:]
        run.check(a == b, '%s: %s %r, native %r' % (what, label, b, a))


def same_files(run, what, native_dir, wine_dir):
    names = sorted(os.listdir(native_dir))
    run.check(sorted(os.listdir(wine_dir)) == names, '%s: wrote %s, native %s'
              % (what, sorted(os.listdir(wine_dir)), names))
    for n in names:
        p = os.path.join(wine_dir, n)
        run.check(os.path.exists(p) and
                  read(p) == read(os.path.join(native_dir, n)),
                  '%s: %s differs from the native copy' % (what, n))


def make(folder, inputs):
    os.makedirs(folder, exist_ok=True)
    for name, data in inputs:
        path = os.path.join(folder, name)
        if data == 'dir':
            os.mkdir(path)
        elif data is not None:
            write(path, data)


def many_files(run, tmp):
    """A table of good and bad files, by three workers and by one: the
    native batch's copies, exit status and messages."""
    make_inputs(tmp)
    names = ['src/' + n for n, _ in INPUTS]
    for jobs, ordered in (('3', False), ('1', True)):
        args = ['-j', jobs, '-s', '37x23']
        native = run.host(args + ['-o', 'native' + jobs] + names, tmp)
        wine = run.wine(args + ['-o', 'wine' + jobs] + names, tmp)
        same(run, '-j ' + jobs, native, wine, ordered)
        run.check(native.returncode == 3, '-j %s: native exit %d'
                  % (jobs, native.returncode))
        same_files(run, '-j ' + jobs, os.path.join(tmp, 'native' + jobs),
                   os.path.join(tmp, 'wine' + jobs))
    # -v names each copy on standard output; -q says failures alone.
    for flag in ('-v', '-q'):
        args = [flag, '-j', '1', '-s', '8x8', '-o', 'out' + flag] + names
        same(run, flag, run.host(args, tmp), run.wine(args, tmp))


def clashes(run, tmp):
    """Two inputs with one output name: refused before anything is
    written, with the native message and status; on Windows names that
    differ only in case are one file too."""
    make(os.path.join(tmp, 'a'), [('pic.bmp', bmp(4, 4, 8))])
    make(os.path.join(tmp, 'b'), [('pic.bmp', bmp(4, 4, 8, seed=1)),
                                  ('PIC.bmp', bmp(4, 4, 8, seed=2))])
    args = ['-s', '8x8', '-o', 'out', 'a/pic.bmp', 'b/pic.bmp']
    native, wine = run.host(args, tmp), run.wine(args, tmp)
    same(run, 'clash', native, wine)
    run.check(wine.returncode == 64, 'clash: exit %d' % wine.returncode)
    run.check(not os.path.exists(os.path.join(tmp, 'out')),
              'clash: the output folder was made')
    wine = run.wine(['-s', '8x8', '-o', 'out', 'a/pic.bmp', 'b/PIC.bmp'], tmp)
    want = ('%s: a/pic.bmp and b/PIC.bmp would both be written as out/PIC.bmp'
            % PROGRAM)
    run.check(wine.returncode == 64 and text(wine.stderr).splitlines() == [want],
              'case clash: exit %d, stderr %r' % (wine.returncode,
                                                  text(wine.stderr)))


def unicode_names(run, tmp):
    """Greek and Japanese names, which no ANSI code page holds together:
    the one-file form, the batch form and a list of names whose own name
    is Greek."""
    names = ['Ελλάδα.bmp', '日本語の絵.bmp', 'mixed Ωμέγα 画.bmp']
    make(tmp, [(n, bmp(7, 5, 8, seed=i)) for i, n in enumerate(names)])
    for i, n in enumerate(names):
        out = 'αντίγραφο %d 写し.bmp' % i
        wine = run.wine([n, out, '19x11'], tmp)
        run.host([n, 'native-' + out, '19x11'], tmp)
        run.check(wine.returncode == 0 and wine.stderr == b'',
                  'one file %s: exit %d, %r' % (n, wine.returncode,
                                                wine.stderr))
        got = os.path.join(tmp, out)
        run.check(os.path.exists(got) and
                  read(got) == read(os.path.join(tmp, 'native-' + out)),
                  'one file %s: not the native copy' % n)
    args = ['-v', '-s', '19x11']
    native = run.host(args + ['-o', 'έξοδος'] + names, tmp)
    wine = run.wine(args + ['-o', 'έξοδος-wine'] + names, tmp)
    run.check(wine.returncode == 0 and
              sorted(text(wine.stdout).splitlines()) ==
              sorted(text(native.stdout).replace('έξοδος/', 'έξοδος-wine/')
                     .splitlines()),
              'batch: exit %d, stdout %r, stderr %r'
              % (wine.returncode, text(wine.stdout), text(wine.stderr)))
    same_files(run, 'batch', os.path.join(tmp, 'έξοδος'),
               os.path.join(tmp, 'έξοδος-wine'))
    write(os.path.join(tmp, 'λίστα.txt'), '\n'.join(names).encode() + b'\n')
    wine = run.wine(['--files-from', 'λίστα.txt', '-s', '19x11', '-o',
                     '一覧'], tmp)
    run.check(wine.returncode == 0, 'list: exit %d, stderr %r'
              % (wine.returncode, text(wine.stderr)))
    same_files(run, 'list', os.path.join(tmp, 'έξοδος'),
               os.path.join(tmp, '一覧'))


# Large copies of one picture, which take the workers long enough to be
# caught writing.
LARGE = '3000x2400'


def copies(run, tmp, total, seed):
    """total inputs of one picture in tmp/in: their names, and the native
    converter's copy of it at LARGE."""
    names = ['p%02d.bmp' % i for i in range(total)]
    make(os.path.join(tmp, 'in'), [(n, bmp(320, 240, 24, seed=seed))
                                   for n in names])
    run.host(['in/p00.bmp', 'whole.bmp', LARGE], tmp)
    return names, read(os.path.join(tmp, 'whole.bmp'))


def ctrl_c(run, tmp):
    """Ctrl+C pressed at the console while two workers write large
    copies: the batch ends at once with SIGINT's status, 130, says
    nothing, removes the copies being written and keeps the finished
    ones whole."""
    total = 60
    names, whole = copies(run, tmp, total, 7)
    p = subprocess.run(['wine', run.keys, 'c', 'out', run.exe, '-j', '2',
                        '-s', LARGE, '-o', 'out'] + ['in/' + n for n in names],
                       cwd=tmp, capture_output=True, timeout=300)
    out = os.path.join(tmp, 'out')
    finished = [n for n in os.listdir(out) if n in names]
    run.check(p.returncode == 130, 'exit %d, stderr %r'
              % (p.returncode, text(p.stderr)))
    run.check(text(p.stderr) == '', 'stderr %r' % text(p.stderr))
    run.check(leftovers(out, names) == [], 'left %s' % leftovers(out, names))
    run.check(0 < len(finished) < total, '%d of %d finished'
              % (len(finished), total))
    run.check(all(read(os.path.join(out, n)) == whole for n in finished),
              'a finished copy is not whole')


def ctrl_c_one_file(run, tmp):
    """Ctrl+C while the one-file form writes: 130, nothing said, no
    temporary file, and the file that stood in the folder untouched."""
    write(os.path.join(tmp, 'in.bmp'), bmp(320, 240, 24, seed=8))
    out = os.path.join(tmp, 'out')
    os.mkdir(out)
    old = bmp(2, 2, 8)
    write(os.path.join(out, 'old.bmp'), old)
    p = subprocess.run(['wine', run.keys, 'c', 'out', run.exe, 'in.bmp',
                        'out/old.bmp', '8000x6000'],
                       cwd=tmp, capture_output=True, timeout=300)
    run.check(p.returncode == 130 and text(p.stderr) == '',
              'exit %d, stderr %r' % (p.returncode, text(p.stderr)))
    run.check(os.listdir(out) == ['old.bmp'], 'left %s' % os.listdir(out))
    run.check(read(os.path.join(out, 'old.bmp')) == old,
              'the file in place changed')


def parent_killed(run, tmp):
    """The batch ended from outside, as the task manager ends it: its
    workers see it gone, remove the copies they were writing and end
    rather than go on through the files."""
    total = 60
    names, _ = copies(run, tmp, total, 9)
    p = subprocess.run(['wine', run.keys, 'kill', 'out', run.exe, '-j', '2',
                        '-s', LARGE, '-o', 'out'] +
                       ['in/' + n for n in names],
                       cwd=tmp, capture_output=True, timeout=300)
    run.check(p.returncode == 0, 'helper: exit %d, %r'
              % (p.returncode, text(p.stderr)))
    # Until every process of the prefix has ended: the workers too.
    subprocess.run(['wineserver', '-w'], timeout=240)
    out = os.path.join(tmp, 'out')
    finished = [n for n in os.listdir(out) if n in names]
    run.check(leftovers(out, names) == [], 'left %s' % leftovers(out, names))
    run.check(len(finished) < total, 'the workers went on through all %d'
              % total)


def worker_lost(run, tmp):
    """A worker killed while it writes (found by its hidden option among
    Wine's processes): its file fails with 70 and the rest are converted
    by a new worker, whole, with no temporary file left."""
    total = 30
    names, whole = copies(run, tmp, total, 10)
    out = os.path.join(tmp, 'out')
    p = subprocess.Popen(['wine', run.exe, '-j', '2', '-s', LARGE, '-o', 'out']
                         + ['in/' + n for n in names], cwd=tmp,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    victim, until = None, time.time() + 60
    while victim is None and time.time() < until and p.poll() is None:
        writing = os.path.isdir(out) and any(
            n.endswith('.tmp') for n in os.listdir(out))
        for pid in os.listdir('/proc') if writing else []:
            try:
                with open('/proc/%s/cmdline' % pid, 'rb') as f:
                    if b'--batch-worker=' in f.read():
                        victim = int(pid)
                        break
            except (OSError, ValueError):
                continue
    run.check(victim is not None, 'no worker found writing')
    if victim is not None:
        os.kill(victim, signal.SIGKILL)
    stdout, stderr = p.communicate(timeout=300)
    lost = [line for line in text(stderr).splitlines()
            if ': the conversion ended ' in line]
    run.check(p.returncode == 70 and len(lost) == 1, 'exit %d, stderr %r'
              % (p.returncode, text(stderr)))
    run.check('%s: 1 of %d files failed' % (PROGRAM, total) in text(stderr),
              'no summary in %r' % text(stderr))
    run.check(leftovers(out, names) == [], 'left %s' % leftovers(out, names))
    finished = [n for n in os.listdir(out) if n in names]
    run.check(len(finished) == total - 1, '%d of %d written'
              % (len(finished), total))
    run.check(all(read(os.path.join(out, n)) == whole for n in finished),
              'a copy is not whole')


CASES = [('many_files', many_files), ('clashes', clashes),
         ('unicode_names', unicode_names), ('ctrl_c', ctrl_c),
         ('ctrl_c_one_file', ctrl_c_one_file), ('parent_killed', parent_killed),
         ('worker_lost', worker_lost)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--exe', required=True)
    ap.add_argument('--native', required=True)
    ap.add_argument('--keys', required=True)
    run = Run(ap.parse_args())
    tmp = tempfile.mkdtemp(prefix='vestrola-wine-convert-')
    try:
        for name, fn in CASES:
            run.case(name, fn, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print('wine convert: %d passed, %d failed' % (run.passed, run.failed))
    return 1 if run.failed else 0


if __name__ == '__main__':
    sys.exit(main())
