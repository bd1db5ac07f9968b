#!/usr/bin/env bash
# Builds FreeType, expat and fontconfig for WebAssembly from Debian's own
# source packages, once, into DEPS (default build/web-deps): a second run
# finds DEPS/prefix/.done and returns at once. The sources come through a
# private apt state under DEPS (scripts/lib/debsrc.sh), so the system's
# apt is left as it is.
#
#   libs.sh [--fetch-only] [DEPS]
#
# --fetch-only downloads the sources and stops (scripts/deps.sh does that
# while the network is there); a later build needs no network then.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/debsrc.sh
debsrc_options build/web-deps "$@"
[ -f "$PREFIX/.done" ] && exit 0

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
debsrc_fetch "$DEPS" freetype expat fontconfig
[ "$fetch_only" -eq 0 ] || exit 0
fetch() { debsrc_unpack "$DEPS" "$1"; }
quiet() { debsrc_quiet "$@"; }
mkdir -p "$DEPS/build"

ft=$(fetch freetype)
emcmake cmake -S "$ft" -B "$DEPS/build/freetype" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
quiet "$DEPS/build/freetype.log" cmake --build "$DEPS/build/freetype" -j"$JOBS"
cmake --install "$DEPS/build/freetype" >/dev/null

ex=$(fetch expat)
[ -f "$ex/CMakeLists.txt" ] || ex=$ex/expat
emcmake cmake -S "$ex" -B "$DEPS/build/expat" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF >/dev/null
quiet "$DEPS/build/expat.log" cmake --build "$DEPS/build/expat" -j"$JOBS"
cmake --install "$DEPS/build/expat" >/dev/null

fc=$(fetch fontconfig)
mkdir -p "$DEPS/build/fontconfig"
(
  cd "$DEPS/build/fontconfig"
  export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
  # The page's configuration lives in /etc/fonts of its virtual files.
  emconfigure "$fc/configure" --host=wasm32-unknown-linux --prefix="$PREFIX" \
    --sysconfdir=/etc --localstatedir=/var --disable-shared --enable-static \
    --disable-docs --disable-nls --disable-cache-build \
    --with-default-fonts=/fonts --with-cache-dir=/tmp/fontconfig \
    FREETYPE_CFLAGS="-I$PREFIX/include/freetype2" \
    FREETYPE_LIBS="-L$PREFIX/lib -lfreetype" \
    EXPAT_CFLAGS="-I$PREFIX/include" EXPAT_LIBS="-L$PREFIX/lib -lexpat" \
    >configure.log 2>&1 || { tail -30 configure.log >&2; exit 1; }
  emmake make -C src -j"$JOBS" >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  emmake make -C src install >/dev/null
  emmake make -C fontconfig install >/dev/null
  mkdir -p "$PREFIX/lib/pkgconfig" && cp fontconfig.pc "$PREFIX/lib/pkgconfig/"
)
touch "$PREFIX/.done"
