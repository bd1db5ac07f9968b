#!/usr/bin/env python3
"""metainfo_check.py METAINFO DESKTOP_ENTRY VERSION SOURCE_DIR - the
AppStream metadata as built: appstreamcli validates it (offline), and it
names the desktop entry it launches, the same MIME types, the MIT
licence, this release and a screenshot that is in the repository.
Skipped (77) where appstreamcli is not installed."""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from checks import report

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def main():
    metainfo, desktop, version, source = sys.argv[1:5]
    if not shutil.which('appstreamcli'):
        print('appstreamcli is not installed')
        return 77
    r = subprocess.run(['appstreamcli', 'validate', '--no-net', '--pedantic',
                        metainfo], capture_output=True, text=True)
    findings = [l for l in r.stdout.splitlines() if l[:2] in ('E:', 'W:')]
    check(r.returncode == 0 and not findings,
          'appstreamcli validate: %d %s' % (r.returncode, r.stdout))

    root = ET.parse(metainfo).getroot()
    entry = {}
    with open(desktop) as f:
        for line in f:
            if '=' in line:
                key, value = line.rstrip('\n').split('=', 1)
                entry[key] = value
    check(os.path.basename(metainfo) == root.findtext('id') + '.metainfo.xml',
          'file name %s for id %s' % (metainfo, root.findtext('id')))
    check(root.findtext('launchable') == os.path.basename(desktop),
          'launchable %r' % root.findtext('launchable'))
    check(root.findtext('name') == entry.get('Name'),
          'name %r' % root.findtext('name'))
    types = [m.text for m in root.iter('mediatype')]
    check(types == [t for t in entry.get('MimeType', '').split(';') if t],
          'media types %s, desktop entry %s' % (types, entry.get('MimeType')))
    check(root.findtext('project_license') == 'MIT',
          'licence %r' % root.findtext('project_license'))
    releases = [r.get('version') for r in root.iter('release')]
    check(releases[:1] == [version], 'releases %s' % releases)
    shots = root.findall('screenshots/screenshot')
    check(len(shots) == 1 and shots[0].findtext('caption'),
          'screenshot caption')
    image = shots[0].findtext('image') if shots else ''
    check(image.startswith('https://') and image.endswith(
        '/docs/screenshot.png') and os.path.isfile(
            os.path.join(source, 'docs', 'screenshot.png')),
          'screenshot %r' % image)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
