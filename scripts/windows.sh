#!/usr/bin/env bash
# Builds Vestrola for 64-bit Windows into build/windows: vestrola.exe and
# vestrola-convert.exe with the fonts folder beside them, the zip
# vestrola-VERSION-win64.zip and the installer vestrola-VERSION-setup.exe;
# then starts the program under Wine.
#
#   bash scripts/windows.sh [--build-only] [--tests] [FILE...]
#
# Installs the Debian packages it needs (scripts/deps.sh), builds SDL2,
# FreeType, expat, fontconfig and GoogleTest for x86_64-w64-mingw32 from
# Debian's source packages once into build/windows-deps
# (scripts/windows/libs.sh), the resource compiler and the icon tool for
# this machine (build/windows-host), then the programs with mingw-w64
# (cmake/mingw-w64-x86_64.cmake). --tests builds the test suites too
# (build/windows-build). FILEs are handed to the program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

run=1 tests=OFF
while [ $# -gt 0 ]; do
  case $1 in
  --build-only) run=0 ;;
  --tests) tests=ON ;;
  --*) echo "usage: $0 [--build-only] [--tests] [FILE...]" >&2; exit 64 ;;
  *) break ;;
  esac
  shift
done

bash scripts/deps.sh
JOBS=${JOBS:-8}
export JOBS
OUT=$PWD/build/windows
PREFIX=$PWD/build/windows-deps/prefix

echo "== Windows libraries (built once into build/windows-deps)"
bash scripts/windows/libs.sh build/windows-deps

echo "== host tools (resource compiler, icon tool)"
cmake -S . -B build/windows-host -DCMAKE_BUILD_TYPE=Release \
  -DVESTROLA_TESTS=OFF -DVESTROLA_BENCH=OFF >/dev/null
cmake --build build/windows-host -j"$JOBS" --target win16rc vestrola-iconpng
mkdir -p build/windows-host/bin
cp build/windows-host/tools/rc/win16rc \
  build/windows-host/tools/iconpng/vestrola-iconpng build/windows-host/bin/

echo "== programs"
PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH= \
  cmake -S . -B build/windows-build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DVESTROLA_WINDOWS_PREFIX="$PREFIX" \
  -DVESTROLA_HOST_TOOLS="$PWD/build/windows-host/bin" \
  -DVESTROLA_TESTS=$tests -DVESTROLA_WINE_FONTS="$OUT/fonts" \
  -DVESTROLA_WERROR=ON >/dev/null
cmake --build build/windows-build -j"$JOBS"

echo "== build/windows"
version=$(sed -nE 's/^project\(vestrola VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
rm -rf "$OUT/fonts"
mkdir -p "$OUT/fonts"
x86_64-w64-mingw32-strip -o "$OUT/vestrola.exe" build/windows-build/ui/vestrola.exe
x86_64-w64-mingw32-strip -o "$OUT/vestrola-convert.exe" \
  build/windows-build/tools/convert/vestrola-convert.exe
# The raster faces (fonts-wine), Liberation and the fallback face for
# other scripts (fonts-droid-fallback), read from beside the exe.
cp /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/vgasys.fon "$OUT/fonts/"
cp /usr/share/fonts/truetype/liberation/Liberation{Sans,Serif,Mono}-{Regular,Bold,Italic,BoldItalic}.ttf \
  "$OUT/fonts/"
cp /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf "$OUT/fonts/"
cp LICENSE "$OUT/LICENSE.txt"
sed "s/@VERSION@/$version/" packaging/windows/README.txt >"$OUT/README.txt"
# Windows' own programs read these with CRLF.
sed -i 's/$/\r/' "$OUT/README.txt" "$OUT/LICENSE.txt"

zip=$OUT/vestrola-$version-win64.zip
rm -f "$zip"
(cd "$OUT" && zip -q -X -r "$zip" vestrola.exe vestrola-convert.exe fonts \
  LICENSE.txt README.txt)
makensis -V2 -DVERSION="$version" -DSTAGE="$OUT" \
  -DOUTFILE="$OUT/vestrola-$version-setup.exe" packaging/windows/installer.nsi
ls -l "$OUT"

[ "$run" -eq 1 ] || exit 0
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows-wine} WINEDEBUG=${WINEDEBUG:--all}
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
exec wine "$OUT/vestrola.exe" "$@"
