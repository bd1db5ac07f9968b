#!/usr/bin/env bash
# Builds Vestrola and starts it on the desktop. Without a desktop to show
# the window on it says what can be done instead and exits 1, leaving the
# programs built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target vestrola vestrola-convert vestrola-icon

# WIN16_DISPLAY chooses a display itself (the tests' headless screen
# among them), so only an unset one is checked here.
if [ -z "${WIN16_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] &&
  [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'EOF'
run.sh: there is no desktop to show the window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Vestrola is built in build/release; to use it:
  - run this script from a terminal on your desktop (or over `ssh -X`,
    which shows the window on the desktop you connect from);
  - or start it on a virtual X server, for a screenshot or a remote
    viewer: xvfb-run -a bash scripts/run.sh (Debian's xvfb package);
  - or convert without a window:
    build/release/tools/convert/vestrola-convert IN.BMP OUT.BMP 1024x768
EOF
  exit 1
fi
exec build/release/ui/vestrola "$@"
