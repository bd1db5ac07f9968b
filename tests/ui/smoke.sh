#!/usr/bin/env bash
# Smoke test of the built vestrola in a real SDL window under Xvfb: load a
# bitmap and write its copy with the keyboard alone, close with Alt+F4,
# then check the output file and the settings file.
#
# Usage: smoke.sh PATH/TO/vestrola PATH/TO/vestrola-convert
set -euo pipefail

binary=$1
convert=$2
work=$(mktemp -d /tmp/vestrola-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The settings file lives beside the program: run a copy of our own, in a
# folder with a dot in its name, which the settings file's name ignores.
mkdir "$work/my.tools"
cp "$binary" "$work/my.tools/vestrola"
cp "$(dirname "$0")/xwait.sh" "$work/"
/usr/bin/python3 - "$work/in.bmp" <<'PY'
import sys
from PIL import Image
im = Image.new("RGB", (64, 48))
for y in range(48):
    for x in range(64):
        im.putpixel((x, y), (x * 4, y * 5, 128))
im.save(sys.argv[1], "BMP")
PY

cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$1"
WIN16_DISPLAY=sdl my.tools/vestrola &
pid=$!
# Whatever goes wrong, the program does not outlive the test.
trap 'kill "$pid" 2>/dev/null || true' EXIT
. ./xwait.sh
# Waits until the window with this title is on the screen and has the
# keyboard focus.
focus() {
  echo "smoke: waiting for \"$1\"" >&2
  wait_focus "$1" && return 0
  echo "smoke: no focused window \"$1\"" >&2
  exit 1
}
focus Vestrola
# "Select Bitmap" has the focus: Space opens the Open dialog.
xdotool key space
focus Open
xdotool type --delay 20 "$1/in.bmp"
xdotool key Return
focus Vestrola
# Tab to "Shrink/Expand", Space opens Save As.
before=$(screen_sum)
xdotool key Tab
changed_from "$before" || echo "smoke: Tab moved no focus" >&2
xdotool key space
focus "Save As"
xdotool type --delay 20 "$1/out.bmp"
xdotool key Return
focus Vestrola
# The window goes while xdotool still releases the keys: its complaint
# about the vanished window does not count.
xdotool key alt+F4 2>/dev/null || true
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "vestrola did not close on Alt+F4" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
INNER
chmod +x "$work/drive.sh"

# A random first display number: other tests start servers of their own
# at the same time, and -a alone always tries :99 first.
xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 1024x768x24" \
  "$work/drive.sh" "$work"

fail() { echo "smoke: $*" >&2; exit 1; }
[ -f "$work/out.bmp" ] || fail "no output file"
# "Screen Size" is the first run's choice: the Xvfb screen, 1024 x 768.
size=$(/usr/bin/python3 -c '
import struct, sys
d = open(sys.argv[1], "rb").read()
assert d[:2] == b"BM"
w, h = struct.unpack("<ii", d[18:26])
bits = struct.unpack("<H", d[28:30])[0]
print(w, h, bits, len(d))
' "$work/out.bmp")
[ "$size" = "1024 768 24 $((54 + 1024 * 3 * 768))" ] || fail "output is $size"
# Byte for byte what the engine writes for the same size.
"$convert" "$work/in.bmp" "$work/ref.bmp" 1024x768
cmp -s "$work/out.bmp" "$work/ref.bmp" || fail "output differs from the engine's"
ini="$work/my.tools/vestrola.INI"
[ -f "$ini" ] || fail "no settings file $ini"
[ ! -e "$work/my.INI" ] || fail "the settings file took the folder's dot"
grep -q '^\[Settings\]' "$ini" || fail "no section"
grep -Eq '^WindowPos=[0-9]+,[0-9]+' "$ini" || fail "no WindowPos"
grep -q '^OutputSize=4' "$ini" || fail "no OutputSize"
echo "smoke: ok"
