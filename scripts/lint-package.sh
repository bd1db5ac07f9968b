#!/usr/bin/env bash
# lint-package.sh DEB - runs lintian on a built package as Debian would
# judge it: exits 0 only when it reports no error and no warning (E: or
# W:; the package's own overrides count), 77 when lintian is missing.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DEB" >&2
  exit 64
fi
if ! command -v lintian >/dev/null; then
  echo "$0: lintian is not installed" >&2
  exit 77
fi
status=0
out=$(lintian --fail-on error,warning --display-info "$1" 2>&1) || status=$?
# "running with root privileges is not recommended!" is no finding.
printf '%s\n' "$out" | grep -v 'running with root privileges' || true
if [ "$status" -ne 0 ] || printf '%s\n' "$out" | grep -q '^[EW]: '; then
  echo "$0: lintian finds errors or warnings in $1" >&2
  exit 1
fi
