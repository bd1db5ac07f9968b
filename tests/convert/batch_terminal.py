#!/usr/bin/env python3
"""batch_terminal.py VESTROLA_CONVERT - the batch form as a terminal
sees it: the progress line redrawn in place on a pseudo-terminal, and
Ctrl+C (SIGINT to the process group), SIGTERM to the program alone, and
a worker killed mid-batch, each leaving finished outputs whole and no
temporary file. Needs no third-party module."""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
from bmp import picture, read, write  # noqa: E402
from checks import leftovers, one_file, report  # noqa: E402

PROGRAM = 'vestrola-convert'
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


PROGRESS = re.compile(r'(\d+)/(\d+) files, (\d+) failed, '
                      r'(\d{1,3}(?:,\d{3})*|\d\.\d) files/s, '
                      r'(-:--|\d+:\d\d(?::\d\d)?) left\x1b\[K')


def on_terminal(tool, args):
    """Runs with standard error on a pseudo-terminal (raw: no newline
    translation); gives exit code, stdout and what the terminal got."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    p = subprocess.Popen([tool] + args, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    got = b''
    while True:
        r, _, _ = select.select([master], [], [], 60)
        if not r:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last writer closed the terminal
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    out = p.stdout.read()
    p.wait(timeout=60)
    return p.returncode, out, got.decode()


def progress(tool, tmp):
    src = os.path.join(tmp, 'many')
    os.mkdir(src)
    total = 300
    names = ['p%03d.bmp' % i for i in range(total)]
    for i, n in enumerate(names):
        write(os.path.join(src, n), picture(320, 240, 8, seed=i))
    bad = os.path.join(src, 'p007.bmp')
    write(bad, b'not a bitmap at all')
    paths = [os.path.join(src, n) for n in names]
    out = os.path.join(tmp, 'progress-out')
    failure = '%s: %s: Unsupported file format (file does not contain a DIB)' \
        % (PROGRAM, bad)
    summary = '%s: 1 of %d files failed' % (PROGRAM, total)

    code, stdout, term = on_terminal(
        tool, ['-j', '2', '-s', '1024x768', '-o', out] + paths)
    check(code == 4, 'progress: exit %d' % code)
    check(stdout == b'', 'progress: stdout %r' % stdout)
    # Every piece between carriage returns is a progress line or, after
    # the line is erased, the messages.
    # A line drawn after a failure counts it.
    lines, messages = [], []
    for part in term.split('\r')[1:]:
        m = PROGRESS.fullmatch(part)
        if m:
            lines.append(tuple(int(g) for g in m.groups()[:3]))
            said = sum(t == failure for t in messages)
            check(lines[-1][2] >= said, 'progress: %r drawn after %d failure '
                  'message(s)' % (part[:60], said))
        elif part.startswith('\x1b[K'):
            messages += [t for t in part[3:].split('\n') if t]
        else:
            failures.append('progress: stray text %r' % part[:120])
    check(len(lines) >= 2, 'progress: %d progress lines' % len(lines))
    check(all(t == total for _, t, _ in lines), 'progress: totals %s' %
          set(t for _, t, _ in lines))
    done = [d for d, _, _ in lines]
    # The first line comes once the workers run: on a busy machine some
    # files may be done by then.
    check(done == sorted(done) and done[-1] <= total,
          'progress: counts %s' % done)
    failed = [f for _, _, f in lines]
    check(failed == sorted(failed) and set(failed) <= {0, 1} and
          (failed[-1] == 1 or done[-1] < total),
          'progress: failure counts %s' % failed)
    check(messages == [failure, summary], 'progress: messages %r' % messages)
    check(term.endswith('\r\x1b[K' + summary + '\n'),
          'progress: the line is not erased before the summary: %r' %
          term[-150:])

    # -q, or a single file: nothing but the failure.
    for args, expect in ((['-q'] + paths, failure + '\n' + summary + '\n'),
                         ([paths[0]], ''), ([bad], failure + '\n' +
                                             '%s: 1 of 1 file failed\n'
                                             % PROGRAM)):
        code, stdout, term = on_terminal(
            tool, ['-s', '8x8', '-o', out + '-q'] + args)
        check(term == expect, '%s: terminal got %r' % (args[:2], term[:300]))

    # -v: the names on standard output, the progress on the terminal.
    code, stdout, term = on_terminal(
        tool, ['-v', '-s', '8x8', '-o', out + '-v'] + paths[:20])
    written = sorted(stdout.decode().splitlines())
    expect = sorted('%s -> %s/%s' % (p, out + '-v', n)
                    for p, n in zip(paths[:20], names) if p != bad)
    check(written == expect, '-v: stdout %r' % written[:2])
    check(PROGRESS.search(term) is not None, '-v: no progress %r' % term[:200])


def start(tool, args):
    # A session of its own, as a shell's job has its own process group.
    return subprocess.Popen([tool] + args, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            start_new_session=True)


def wait_for_work(out, names, timeout=30):
    """Waits until a copy is finished and another is being written."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            here = os.listdir(out)
        except FileNotFoundError:
            here = []
        temps = [n for n in here if n.endswith('.tmp')]
        if temps and any(n in names for n in here):
            return temps
        time.sleep(0.001)
    return []


def group_gone(pgid, timeout=10):
    """Waits until no process of the group is left, zombies included."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            os.killpg(pgid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.001)
    return False


def worker_pids(pid):
    with open('/proc/%d/task/%d/children' % (pid, pid)) as f:
        return [int(p) for p in f.read().split()]


def same_inputs(tmp, folder, prefix, total, seed):
    """total copies of one small picture in a new folder: (names, paths)."""
    src = os.path.join(tmp, folder)
    os.mkdir(src)
    data = picture(64, 48, 8, seed=seed)
    names = ['%s%03d.bmp' % (prefix, i) for i in range(total)]
    for n in names:
        write(os.path.join(src, n), data)
    return names, [os.path.join(src, n) for n in names]


def interrupted(tool, tmp):
    total = 48
    names, paths = same_inputs(tmp, 'big', 'b', total, 9)
    size = '3000x2000'
    _, _, whole = one_file(tool, paths[0], os.path.join(tmp, 'ref.bmp'), size)

    # how the signal is sent, the signal, how the program must end
    cases = [
        ('Ctrl+C to the group', signal.SIGINT, True),
        ('SIGTERM to the program', signal.SIGTERM, False),
        ('SIGHUP to the group', signal.SIGHUP, True),
    ]
    for label, sig, group in cases:
        out = os.path.join(tmp, 'int-%d' % sig)
        p = start(tool, ['-j', '4', '-s', size, '-o', out] + paths)
        seen = wait_for_work(out, names)
        check(seen, '%s: no copy was being written' % label)
        if group:
            os.killpg(p.pid, sig)
        else:
            os.kill(p.pid, sig)
        p.wait(timeout=30)
        check(p.returncode == -sig, '%s: ended with %d, not by the signal' %
              (label, p.returncode))
        # Every worker is gone with it (once the system has reaped the
        # ones the program left).
        check(group_gone(p.pid), '%s: processes of the batch still run' %
              label)
        finished = [n for n in os.listdir(out) if n in names]
        check(leftovers(out, names) == [], '%s: left %s' %
              (label, leftovers(out, names)))
        check(0 < len(finished) < total, '%s: %d of %d finished' %
              (label, len(finished), total))
        check(all(read(os.path.join(out, n)) == whole for n in finished),
              '%s: a finished copy is not whole' % label)

    # A worker that dies mid-batch: its file fails, the others go on.
    out = os.path.join(tmp, 'lost')
    p = start(tool, ['-j', '3', '-s', size, '-o', out] + paths)
    seen = wait_for_work(out, names)
    victim = None
    for t in seen:
        m = re.match(r'\.~(\d+)-\d+\.tmp$', t)
        if m and int(m.group(1)) in worker_pids(p.pid):
            victim = int(m.group(1))
            break
    check(victim is not None, 'lost worker: no worker found writing')
    if victim:
        os.kill(victim, signal.SIGKILL)
    err = p.communicate(timeout=120)[1].decode()
    lost = re.findall(r'^%s: (.*): the conversion ended by signal 9 \(Killed\)$'
                      % PROGRAM, err, re.M)
    check(p.returncode == 70 and len(lost) == 1,
          'lost worker: exit %d, stderr %r' % (p.returncode, err))
    check('%s: 1 of %d files failed' % (PROGRAM, total) in err,
          'lost worker: no summary in %r' % err)
    check(leftovers(out, names) == [], 'lost worker: left %s' %
          leftovers(out, names))
    for n, path in zip(names, paths):
        f = os.path.join(out, n)
        if path in lost:
            check(not os.path.exists(f) or read(f) == whole,
                  'lost worker: %s is not whole' % n)
        else:
            check(os.path.exists(f) and read(f) == whole,
                  'lost worker: %s missing or not whole' % n)


def ended(pid, timeout):
    """Waits for a process that is not our child to end: True when it
    did within the timeout (a zombie has ended)."""
    try:
        fd = os.pidfd_open(pid)
    except ProcessLookupError:
        return True
    try:
        return bool(select.select([fd], [], [], timeout)[0])
    finally:
        os.close(fd)


def parent_killed(tool, tmp):
    """Workers end with their parent, removing their temporary files,
    rather than going on through the list with nobody to report."""
    total = 300
    names, paths = same_inputs(tmp, 'orphans', 'o', total, 5)
    out = os.path.join(tmp, 'orphans-out')
    p = start(tool, ['-j', '2', '-s', '2000x2000', '-o', out] + paths)
    seen = wait_for_work(out, names)
    check(seen, 'parent killed: no copy was being written')
    workers = worker_pids(p.pid)
    check(len(workers) == 2, 'parent killed: workers %s' % workers)
    os.kill(p.pid, signal.SIGKILL)
    p.wait(timeout=30)
    for pid in workers:
        check(ended(pid, 30), 'parent killed: worker %d still runs' % pid)
    finished = [n for n in os.listdir(out) if n in names]
    check(len(finished) < total, 'parent killed: the workers went on through '
          'all %d files' % total)
    check(leftovers(out, names) == [], 'parent killed: left %s' %
          leftovers(out, names))


def one_file_interrupted(tool, tmp):
    """The one-file form ended by a signal mid-write removes its temporary
    file and ends by that signal."""
    src = os.path.join(tmp, 'one-big.bmp')
    write(src, picture(64, 48, 24, seed=3))
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        label = signal.strsignal(sig)
        # A copy finished before the signal came (a busy machine) proves
        # nothing: then again, a few times.
        for attempt in range(4):
            out = os.path.join(tmp, 'one-int-%d-%d' % (sig, attempt))
            os.mkdir(out)
            target = os.path.join(out, 'copy.bmp')
            p = start(tool, [src, target, '8000x6000'])
            temps, end = [], time.monotonic() + 30
            while not temps and time.monotonic() < end and p.poll() is None:
                temps = [n for n in os.listdir(out) if n.endswith('.tmp')]
                time.sleep(0.001)
            os.kill(p.pid, sig)
            p.wait(timeout=60)
            if p.returncode != 0 or attempt == 3:
                break
            shutil.rmtree(out)
        check(temps, '%s: no temporary file was seen' % label)
        check(p.returncode == -sig, '%s: ended with %d, not by the signal' %
              (label, p.returncode))
        check(os.listdir(out) == [], '%s: left %s' % (label, os.listdir(out)))


def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        for test in (progress, interrupted, parent_killed,
                     one_file_interrupted):
            before = len(failures)
            test(tool, tmp)
            print('%-20s %s' % (test.__name__, 'ok' if len(failures) == before
                                else 'FAILED'))
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
