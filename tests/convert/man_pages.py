#!/usr/bin/env python3
"""man_pages.py MANDIR VERSION ENGINE_TEXTS_CPP VESTROLA_CONVERT [VESTROLA]
- the manual pages as built: man and groff render them without a single
warning, they carry the project's version, and they document what the
programs do: every option their --help names, the exit statuses with the
engine's own texts, the environment and the settings file. Skipped (77)
where man is not installed."""
import os
import re
import shutil
import subprocess
import sys
from checks import report

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def engine_texts(path):
    """The result texts 1 to 10, as the engine's table spells them."""
    with open(path) as f:
        src = f.read()
    block = re.search(r'g_szErrorText\[DIB_ERR_COUNT\]\s*=\s*\{(.*?)\};', src,
                      re.S).group(1)
    entries, depth, current = [], 0, ''
    for token in re.findall(r'"(?:[^"\\]|\\.)*"|[(),]', block):
        if token == '(':
            depth += 1
        elif token == ')':
            depth -= 1
        elif token == ',' and depth == 0:
            entries.append(current)
            current = ''
        elif token.startswith('"'):
            current += token[1:-1]
    if current:
        entries.append(current)
    return entries[1:]  # entry 0 is the caption "Error"


def rendered(page):
    env = dict(os.environ, MANWIDTH='300', LC_ALL='C.UTF-8')
    r = subprocess.run(['man', '-l', page], capture_output=True, text=True,
                       env=env)
    text = re.sub(r'.\x08', '', r.stdout)
    # Words joined as one would read them: hyphens and quotes plain.
    text = text.replace('\u2010', '-').replace('\u2212', '-')
    return ' '.join(text.split())


def long_options(help_text):
    return sorted(set(re.findall(r'--[a-z][a-z-]*', help_text)))


def main():
    mandir, version, texts_cpp, convert = sys.argv[1:5]
    vestrola = sys.argv[5] if len(sys.argv) > 5 else None
    if not shutil.which('man'):
        print('man is not installed')
        return 77
    pages = {'vestrola-convert': convert}
    if vestrola:
        pages['vestrola'] = vestrola
    for name, program in pages.items():
        page = os.path.join(mandir, name + '.1')
        env = dict(os.environ, LC_ALL='C.UTF-8', MANWIDTH='80')
        r = subprocess.run(['man', '--warnings', '-E', 'UTF-8', '-l', '-Tutf8',
                            '-Z', page], capture_output=True, text=True,
                           env=env)
        check(r.returncode == 0 and r.stderr == '',
              '%s: man --warnings: %d %r' % (name, r.returncode, r.stderr))
        if shutil.which('groff'):
            r = subprocess.run(['groff', '-ww', '-z', '-man', page],
                               capture_output=True, text=True)
            check(r.returncode == 0 and r.stderr == '',
                  '%s: groff -ww: %r' % (name, r.stderr))
        with open(page) as f:
            head = f.readline()
        check('"Vestrola %s"' % version in head, '%s: .TH line %r' %
              (name, head))
        text = rendered(page)
        help_text = subprocess.run(
            [program, '--help'], capture_output=True, text=True, timeout=10,
            env=dict(os.environ, WIN16_DISPLAY='headless')).stdout
        options = long_options(help_text)
        check(len(options) >= 2, '%s: --help names %s' % (name, options))
        for option in options:
            check(option in text, '%s: %s is not documented' % (name, option))

    text = rendered(os.path.join(mandir, 'vestrola-convert.1'))
    for code, message in enumerate(engine_texts(texts_cpp), 1):
        check(re.search(r'\b%d %s' % (code, re.escape(message)), text),
              'vestrola-convert: exit status %d %r is not in the table'
              % (code, message))
    for word in ('64', '-print0', 'SIGINT', '3 of 1000 files failed'):
        check(word in text, 'vestrola-convert: %r is not mentioned' % word)
    if vestrola:
        text = rendered(os.path.join(mandir, 'vestrola.1'))
        for word in ('WIN16_DISPLAY', 'WIN16_SCALE', 'headless:WxHx8',
                     'XDG_CONFIG_HOME/vestrola/vestrola.INI', 'fonts-wine',
                     'dropped', 'vestrola-convert(1)'):
            check(word in text, 'vestrola: %r is not mentioned' % word)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
