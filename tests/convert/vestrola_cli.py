#!/usr/bin/env python3
"""vestrola_cli.py VESTROLA VERSION - the window program's own options:
--help and --version answer on standard output and end at once, without
a window (a window would wait, and the run times out), also where no
display can be reached at all; an unknown option is refused with status
64 and named; without a display, a file to open ends with the reason."""
import os
import subprocess
import sys
from checks import report

failures = []


def main():
    program, version = sys.argv[1:3]
    headless = dict(os.environ, WIN16_DISPLAY='headless')
    nowhere = {k: v for k, v in os.environ.items()
               if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'WIN16_DISPLAY')}
    usage = 'usage: vestrola [FILE]\n'
    # arguments, exit status, stdout (start), stderr
    cases = [
        (['--version'], 0, 'vestrola %s\n' % version, ''),
        (['picture.bmp', '--version'], 0, 'vestrola %s\n' % version, ''),
        (['--help'], 0, usage, ''),
        (['-h'], 0, usage, ''),
        (['--frob'], 64, '', "vestrola: unknown option '--frob'\n" + usage),
        (['-x', '--help'], 64, '', "vestrola: unknown option '-x'\n" + usage),
    ]
    runs = [(env, c) for env in (headless, nowhere) for c in cases]
    runs.append((nowhere, (['picture.bmp'], 1, '',
                           'no display: set DISPLAY, or '
                           'WIN16_DISPLAY=headless\n')))
    for env, (args, code, stdout, stderr) in runs:
        where = 'headless' if env is headless else 'no display'
        args_shown = '%s (%s)' % (args, where)
        try:
            r = subprocess.run([program] + args, capture_output=True,
                               text=True, timeout=10, env=env)
        except subprocess.TimeoutExpired:
            failures.append('%s: still running: a window opened' % args_shown)
            continue
        if r.returncode != code:
            failures.append('%s: exit %d, expected %d' %
                            (args_shown, r.returncode, code))
        if not r.stdout.startswith(stdout) or (stdout == '' and r.stdout):
            failures.append('%s: stdout %r' % (args_shown, r.stdout))
        if not r.stderr.startswith(stderr) or (stderr == '' and r.stderr):
            failures.append('%s: stderr %r' % (args_shown, r.stderr))
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
