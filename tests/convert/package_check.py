#!/usr/bin/env python3
"""package_check.py BUILD_DIR SOURCE_DIR VERSION MAINTAINER - the Debian
package made from this build (cpack, into a scratch folder): lintian
reports no error and no warning, the control fields name the version and
the maintainer, and it carries the manual pages, the AppStream metadata,
the copyright file with the licence of LICENSE, and a changelog whose
latest entry is this version. Skipped (77) where lintian is not
installed."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
from checks import report

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def main():
    build, source, version, maintainer = sys.argv[1:5]
    if not shutil.which('lintian') or not shutil.which('cpack'):
        print('lintian or cpack is not installed')
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run(['cpack', '-G', 'DEB', '-B', tmp, '--config',
                            os.path.join(build, 'CPackConfig.cmake')],
                           capture_output=True, text=True, cwd=build)
        debs = [f for f in os.listdir(tmp) if f.endswith('.deb')]
        if r.returncode != 0 or len(debs) != 1:
            print('FAIL cpack: %d %s %s' % (r.returncode, r.stdout, r.stderr))
            return 1
        deb = os.path.join(tmp, debs[0])
        check(debs[0] == 'vestrola_%s_amd64.deb' % version or
              debs[0].startswith('vestrola_%s_' % version), 'name %s' % debs[0])

        r = subprocess.run(['bash', os.path.join(source, 'scripts',
                                                 'lint-package.sh'), deb],
                           capture_output=True, text=True)
        check(r.returncode == 0, 'lintian: %s%s' % (r.stdout, r.stderr))

        def field(name):
            return subprocess.run(['dpkg-deb', '-f', deb, name],
                                  capture_output=True,
                                  text=True).stdout.strip()
        check(field('Version') == version, 'Version %r' % field('Version'))
        check(field('Maintainer') == maintainer,
              'Maintainer %r' % field('Maintainer'))
        check(re.fullmatch(r'[^<>]+ <[^@<>\s]+@[a-z0-9-]+(\.[a-z0-9-]+)+>',
                           maintainer) is not None and
              'localhost' not in maintainer, 'maintainer %r' % maintainer)

        unpacked = os.path.join(tmp, 'root')
        subprocess.run(['dpkg-deb', '-x', deb, unpacked], check=True)
        usr = os.path.join(unpacked, 'usr')
        for path in ('bin/vestrola-convert', 'bin/vestrola',
                     'share/man/man1/vestrola-convert.1.gz',
                     'share/man/man1/vestrola.1.gz',
                     'share/metainfo/org.vestrola.vestrola.metainfo.xml',
                     'share/doc/vestrola/copyright',
                     'share/doc/vestrola/changelog.gz',
                     'share/lintian/overrides/vestrola'):
            check(os.path.isfile(os.path.join(usr, path)), 'no ' + path)

        # The copyright file grants what LICENSE grants, in Debian's form.
        with open(os.path.join(source, 'LICENSE')) as f:
            licence = f.read()
        with open(os.path.join(usr, 'share/doc/vestrola/copyright')) as f:
            copyright = f.read()
        check(copyright.startswith('Format: https://www.debian.org/doc/'
                                   'packaging-manuals/copyright-format/1.0/'),
              'copyright: not machine-readable')
        holder = re.search(r'^Copyright \(c\) (.+)$', licence, re.M).group(1)
        check(re.search(r'^Copyright: %s$' % re.escape(holder), copyright,
                        re.M), 'copyright: holder is not %r' % holder)
        check('License: Expat' in copyright, 'copyright: not Expat (MIT)')
        body = licence.split(holder, 1)[1].split()
        check(' '.join(body) in ' '.join(
            w for w in copyright.split() if w != '.'),
            'copyright: the licence text differs from LICENSE')

        with gzip.open(os.path.join(usr, 'share/doc/vestrola/changelog.gz'),
                       'rt') as f:
            top = f.readline()
        check(top.startswith('vestrola (%s) ' % version),
              'changelog: latest entry %r' % top)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
