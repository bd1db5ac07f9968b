"""checks.py - what the check scripts here share: the one-file form run
for reference, the leftovers in a folder, and the closing lines that
every script prints."""
import os
import subprocess


def one_file(tool, src, out, size):
    """The one-file form: (exit code, stderr, output bytes or None)."""
    if os.path.exists(out):
        os.remove(out)
    r = subprocess.run([tool, src, out, size], capture_output=True,
                       text=True, timeout=60)
    data = None
    if os.path.exists(out):
        with open(out, 'rb') as f:
            data = f.read()
    return r.returncode, r.stderr, data


def leftovers(folder, expected):
    """Names in folder other than the expected ones (temporary files)."""
    return sorted(set(os.listdir(folder)) - set(expected))


def report(failures):
    """Prints each failure and their count; the script's exit status."""
    for f in failures:
        print('FAIL', f)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0
