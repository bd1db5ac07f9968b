#!/usr/bin/env bash
# Builds FreeType, expat and fontconfig for WebAssembly from Debian's own
# source packages, once, into DEPS (default build/web-deps): a second run
# finds DEPS/prefix/.done and returns at once. The source entries are made
# from this machine's apt configuration, in a private apt state under DEPS,
# so the system's apt is left as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
DEPS=$(realpath -m "${1:-build/web-deps}")
PREFIX=$DEPS/prefix
JOBS=${JOBS:-8}
[ -f "$PREFIX/.done" ] && exit 0

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$DEPS"/apt/{etc,lists/partial,cache/archives/partial} "$DEPS/src"

# deb-src entries: every deb entry of the machine's sources, as deb-src.
: >"$DEPS/apt/etc/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^Types:.*$/Types: deb-src/' "$f" >>"$DEPS/apt/etc/src.sources"
  echo >>"$DEPS/apt/etc/src.sources"
done
: >"$DEPS/apt/etc/src.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$DEPS/apt/etc/src.list"
done
APT=(apt-get -q -o Dir::Etc::SourceList="$DEPS/apt/etc/src.list"
  -o Dir::Etc::SourceParts="$DEPS/apt/etc"
  -o Dir::State::Lists="$DEPS/apt/lists"
  -o Dir::Cache="$DEPS/apt/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
"${APT[@]}" update -qq

# source PKG - the upstream tarball of PKG, unpacked; prints its folder.
# Only the upstream tarball is used: the build needs none of Debian's
# packaging, and a security update's .dsc is not always on every mirror.
fetch() {
  local pkg=$1
  (cd "$DEPS/src" && "${APT[@]}" source --download-only "$pkg" >&2 || true)
  local tarball
  tarball=$(ls "$DEPS/src/${pkg}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' |
    grep -v -- '-ft2' | head -n1)
  [ -n "$tarball" ] || { echo "no source for $pkg" >&2; return 1; }
  local dir=$DEPS/src/$pkg
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  echo "$dir"
}

ft=$(fetch freetype)
emcmake cmake -S "$ft" -B "$DEPS/build/freetype" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$DEPS/build/freetype" -j"$JOBS" >/dev/null
cmake --install "$DEPS/build/freetype" >/dev/null

ex=$(fetch expat)
[ -f "$ex/CMakeLists.txt" ] || ex=$ex/expat
emcmake cmake -S "$ex" -B "$DEPS/build/expat" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF >/dev/null
cmake --build "$DEPS/build/expat" -j"$JOBS" >/dev/null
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
