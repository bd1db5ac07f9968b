"""checks.py - the closing lines that every check script here prints."""


def report(failures):
    """Prints each failure and their count; the script's exit status."""
    for f in failures:
        print('FAIL', f)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0
