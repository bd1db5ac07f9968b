#!/usr/bin/env bash
# Builds the Debian package of Vestrola (both programs, the desktop entry
# and the icons) in build/package and prints its path (JOBS=N builds with
# N jobs; all processors by default). Install it with
#   sudo apt install ./build/package/vestrola_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DVESTROLA_TESTS=OFF \
  -DVESTROLA_BENCH=OFF >/dev/null
cmake --build build/package -j"${JOBS:-$(nproc)}"
(cd build/package && cpack -G DEB >/dev/null)
ls "$PWD"/build/package/vestrola_*.deb
