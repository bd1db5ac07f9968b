#!/usr/bin/env bash
# Builds SDL2, FreeType, expat, fontconfig and GoogleTest for 64-bit
# Windows (x86_64-w64-mingw32, static) from Debian's own source packages,
# once, into DEPS (default build/windows-deps): a second run finds
# DEPS/prefix/.done and returns at once. The sources come through a
# private apt state under DEPS (scripts/lib/debsrc.sh).
#
#   libs.sh [--fetch-only] [DEPS]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/debsrc.sh
debsrc_options build/windows-deps "$@"
HOST=x86_64-w64-mingw32
TOOLCHAIN=$PWD/cmake/mingw-w64-x86_64.cmake
[ -f "$PREFIX/.done" ] && exit 0

debsrc_fetch "$DEPS" libsdl2 freetype expat fontconfig googletest
[ "$fetch_only" -eq 0 ] || exit 0
mkdir -p "$DEPS/build"

# cmake_lib NAME SOURCE OPTIONS... - configures, builds and installs one
# CMake project into PREFIX.
cmake_lib() {
  local name=$1 src=$2
  shift 2
  debsrc_quiet "$DEPS/build/$name-configure.log" \
    cmake -S "$src" -B "$DEPS/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DVESTROLA_WINDOWS_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
  debsrc_quiet "$DEPS/build/$name.log" cmake --build "$DEPS/build/$name" -j"$JOBS"
  cmake --install "$DEPS/build/$name" >/dev/null
}

echo "-- SDL2" >&2
cmake_lib sdl2 "$(debsrc_unpack "$DEPS" libsdl2)" -DSDL_SHARED=OFF \
  -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF

echo "-- FreeType" >&2
cmake_lib freetype "$(debsrc_unpack "$DEPS" freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

echo "-- expat" >&2
ex=$(debsrc_unpack "$DEPS" expat)
[ -f "$ex/CMakeLists.txt" ] || ex=$ex/expat
cmake_lib expat "$ex" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF

echo "-- fontconfig" >&2
fc=$(debsrc_unpack "$DEPS" fontconfig)
mkdir -p "$DEPS/build/fontconfig"
(
  cd "$DEPS/build/fontconfig"
  export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
  # The program hands fontconfig its configuration in memory; no files of
  # fontconfig's own are installed beside it.
  debsrc_quiet configure.log "$fc/configure" --host=$HOST --prefix="$PREFIX" \
    --disable-shared --enable-static --disable-docs --disable-nls \
    --disable-cache-build --with-default-fonts=fonts \
    FREETYPE_CFLAGS="-I$PREFIX/include/freetype2" \
    FREETYPE_LIBS="-L$PREFIX/lib -lfreetype" \
    EXPAT_CFLAGS="-I$PREFIX/include -DXML_STATIC" EXPAT_LIBS="-L$PREFIX/lib -lexpat"
  debsrc_quiet make.log make -C src -j"$JOBS"
  make -C src install >/dev/null
  make -C fontconfig install >/dev/null
  mkdir -p "$PREFIX/lib/pkgconfig" && cp fontconfig.pc "$PREFIX/lib/pkgconfig/"
)

echo "-- GoogleTest" >&2
cmake_lib googletest "$(debsrc_unpack "$DEPS" googletest)" \
  -Dgtest_force_shared_crt=OFF -DINSTALL_GTEST=ON
touch "$PREFIX/.done"
