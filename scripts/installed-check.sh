#!/usr/bin/env bash
# installed-check.sh [PREFIX] - runs the installed package's programs from
# PREFIX/bin (PREFIX is /usr unless given),
# as scripts/fresh-machine.sh does on a fresh Debian machine with only the
# package (and what it depends on) installed: its files in place,
# vestrola-convert on a sample bitmap in both forms, both programs'
# --version, and vestrola on the headless screen with that bitmap named on
# its command line, ended with SIGTERM as a session's end would. Needs
# nothing the package does not bring. Exits 0 when all is well.
set -euo pipefail
prefix=${1:-/usr}

fail() {
  echo "installed-check: $*" >&2
  exit 1
}

for f in "$prefix"/bin/vestrola "$prefix"/bin/vestrola-convert \
  "$prefix"/share/applications/vestrola.desktop \
  "$prefix"/share/icons/hicolor/{32x32,64x64,128x128}/apps/vestrola.png \
  "$prefix"/share/man/man1/{vestrola,vestrola-convert}.1.gz \
  "$prefix"/share/metainfo/org.vestrola.vestrola.metainfo.xml \
  "$prefix"/share/doc/vestrola/{copyright,changelog.gz}; do
  [ -f "$f" ] || fail "$f is not installed"
done

work=$(mktemp -d /tmp/vestrola-installed-XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# A 4 x 2 bitmap at 24 bits: the 14-byte file header, the 40-byte
# information header, then two rows of 12 bytes (4 pixels, no padding).
{
  printf 'BM'
  printf '\x4e\x00\x00\x00' # bfSize: 54 + 24
  printf '\x00\x00\x00\x00' # bfReserved1, bfReserved2
  printf '\x36\x00\x00\x00' # bfOffBits: 54
  printf '\x28\x00\x00\x00' # biSize: 40
  printf '\x04\x00\x00\x00' # biWidth: 4
  printf '\x02\x00\x00\x00' # biHeight: 2
  printf '\x01\x00\x18\x00' # biPlanes: 1, biBitCount: 24
  printf '\x00\x00\x00\x00' # biCompression: BI_RGB
  printf '\x18\x00\x00\x00' # biSizeImage: 24
  printf '\x13\x0b\x00\x00\x13\x0b\x00\x00' # 72 dpi across and down
  printf '\x00\x00\x00\x00\x00\x00\x00\x00' # biClrUsed, biClrImportant
  for _ in 1 2 3 4; do printf '\x00\x00\xff'; done # red row
  for _ in 1 2 3 4; do printf '\xff\x00\x00'; done # blue row
} >"$work/sample picture.bmp"

# le32 FILE OFFSET - the little-endian 32-bit number at OFFSET.
le32() {
  od -An -t u4 -j "$2" -N 4 --endian=little "$1" | tr -d ' '
}

"$prefix"/bin/vestrola-convert "$work/sample picture.bmp" "$work/out.bmp" 640x480 ||
  fail "vestrola-convert failed with status $?"
[ "$(le32 "$work/out.bmp" 18)" = 640 ] && [ "$(le32 "$work/out.bmp" 22)" = 480 ] ||
  fail "the copy is not 640 x 480"
[ "$(stat -c %s "$work/out.bmp")" = $((54 + 640 * 3 * 480)) ] ||
  fail "the copy has the wrong size"
status=0
"$prefix"/bin/vestrola-convert "$work/missing.bmp" "$work/x.bmp" 640x480 2>/dev/null ||
  status=$?
[ "$status" = 1 ] || fail "a missing input gave status $status, not 1"
# The batch form: both copies in a new folder, byte for byte the first's.
"$prefix"/bin/vestrola-convert -q -s 640x480 -o "$work/batch" \
  "$work/sample picture.bmp" ||
  fail "the batch form failed with status $?"
cmp -s "$work/out.bmp" "$work/batch/sample picture.bmp" ||
  fail "the batch's copy differs from the one-file form's"
# The version the package was built as, where dpkg knows the package.
version=$("$prefix"/bin/vestrola-convert --version) ||
  fail "vestrola-convert --version failed"
packaged=$(dpkg-query -W -f='${Version}' vestrola 2>/dev/null || true)
if [ -n "$packaged" ]; then
  [ "$version" = "vestrola-convert $packaged" ] ||
    fail "vestrola-convert --version says '$version', the package is $packaged"
fi
case "$version" in
"vestrola-convert "[0-9]*) ;;
*) fail "vestrola-convert --version says '$version'" ;;
esac
echo "installed-check: vestrola-convert ok"

# As an ordinary user, the way the desktop starts it: a copy in /usr/bin
# keeps its settings in the user's configuration folder.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
mkdir -p "$work/home"
chown nobody:nogroup "$work/home" 2>/dev/null || true
env -i PATH=/usr/bin:/bin HOME="$work/home" WIN16_DISPLAY=headless \
  "${run_as[@]}" "$prefix"/bin/vestrola "$work/sample picture.bmp" \
  >"$work/vestrola.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null ||
  fail "vestrola ended by itself: $(cat "$work/vestrola.log")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "vestrola ended with status $status on SIGTERM: $(cat "$work/vestrola.log")"
version=$(WIN16_DISPLAY=headless timeout 10 "$prefix"/bin/vestrola --version) ||
  fail "vestrola --version failed"
case "$version" in
"vestrola "[0-9]*) ;;
*) fail "vestrola --version says '$version'" ;;
esac
echo "installed-check: vestrola ok"
