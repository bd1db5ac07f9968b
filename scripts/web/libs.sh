#!/usr/bin/env bash
# Builds FreeType, expat and fontconfig for WebAssembly from Debian's own
# source packages, once, into DEPS (default build/web-deps): a second run
# finds DEPS/prefix/.done and returns at once. The source entries are made
# from this machine's apt configuration, in a private apt state under DEPS,
# so the system's apt is left as it is.
#
#   libs.sh [--fetch-only] [DEPS]
#
# --fetch-only downloads the sources and stops (scripts/deps.sh does that
# while the network is there); a later build needs no network then.
set -euo pipefail
cd "$(dirname "$0")/../.."
fetch_only=0
if [ "${1:-}" = --fetch-only ]; then
  fetch_only=1
  shift
fi
DEPS=$(realpath -m "${1:-build/web-deps}")
PREFIX=$DEPS/prefix
JOBS=${JOBS:-8}
[ -f "$PREFIX/.done" ] && exit 0

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$DEPS"/apt/{etc,lists/partial,cache/archives/partial} "$DEPS/src"
PACKAGES=(freetype expat fontconfig)

# tarball PKG - the upstream tarball of PKG already downloaded, or nothing.
tarball() {
  ls "$DEPS/src/${1}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' |
    grep -v -- '-ft2' | head -n1
}

have_all=1
for p in "${PACKAGES[@]}"; do [ -n "$(tarball "$p")" ] || have_all=0; done
if [ "$have_all" -eq 0 ]; then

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
  -o Dir::Cache="$DEPS/apt/cache" -o Debug::NoLocking=1)
# Root's downloads stay root's: the private folders are not _apt's.
[ "$(id -u)" -ne 0 ] || APT+=(-o APT::Sandbox::User=root)
"${APT[@]}" update -qq
# Only the upstream tarballs are used: the build needs none of Debian's
# packaging, and a security update's .dsc is not always on every mirror.
for p in "${PACKAGES[@]}"; do
  (cd "$DEPS/src" && "${APT[@]}" source --download-only "$p" >&2 || true)
  [ -n "$(tarball "$p")" ] || { echo "no source for $p" >&2; exit 1; }
done
fi
[ "$fetch_only" -eq 0 ] || exit 0

# fetch PKG - PKG's upstream source, unpacked; prints its folder.
fetch() {
  local dir=$DEPS/src/$1
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$(tarball "$1")" -C "$dir" --strip-components=1
  echo "$dir"
}

# quiet LOG COMMAND... - runs COMMAND into LOG; shows its end on failure.
quiet() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 30 "$log" >&2; return 1; }
}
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
