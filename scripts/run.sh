#!/usr/bin/env bash
# Builds Vestrola and starts it on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target vestrola vestrola-convert vestrola-icon
exec build/release/ui/vestrola "$@"
