#!/usr/bin/env bash
# Builds Vestrola's web page into build/web (index.html, index.js,
# index.wasm, index.data, the page's scripts, manifest, icons and service
# worker, each with .gz and .br copies) and serves it on 127.0.0.1.
#
#   bash scripts/web.sh [--build-only] [--port N]
#
# Installs the Debian packages it needs (scripts/deps.sh), builds FreeType,
# expat and fontconfig for WebAssembly from Debian's source packages once
# into build/web-deps, then the page with emscripten. build/web can be put
# on any static web host as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1 port=8000
while [ $# -gt 0 ]; do
  case $1 in
  --build-only) serve=0 ;;
  --port) port=$2; shift ;;
  *) echo "usage: $0 [--build-only] [--port N]" >&2; exit 64 ;;
  esac
  shift
done

bash scripts/deps.sh
# Debian's emscripten finds its node modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=${JOBS:-8}
export JOBS

echo "== wasm libraries (built once into build/web-deps)"
bash scripts/web/libs.sh build/web-deps

echo "== the icon tool (native, for the page's icons)"
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build/release -j"$JOBS" --target vestrola-iconpng >/dev/null
export VESTROLA_ICONPNG=$PWD/build/release/tools/iconpng/vestrola-iconpng

echo "== page"
prefix=$PWD/build/web-deps/prefix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release \
  -DVESTROLA_TESTS=OFF -DVESTROLA_WEB_DIR="$PWD/build/web" \
  -DVESTROLA_ICONPNG="$VESTROLA_ICONPNG" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build/web-build -j"$JOBS" --target vestrola-web
ls -l build/web

[ "$serve" -eq 1 ] || exit 0
echo "Vestrola is at http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
