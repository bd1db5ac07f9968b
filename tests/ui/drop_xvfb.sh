#!/usr/bin/env bash
# Drops a file on the built vestrola in a real SDL window under Xvfb, as a
# file manager would (XDND, through xdnd_source), and checks that the
# picture appears in the preview. The file's name has a blank and a
# non-ASCII letter, which travel percent-encoded in the file:// URI.
# With "openbox" the test starts that window manager first, so the window
# is reparented into a frame as on a desktop.
#
# Usage: drop_xvfb.sh PATH/TO/vestrola PATH/TO/xdnd_source [openbox]
set -euo pipefail

binary=$1
source_tool=$2
wm=${3:-}
work=$(mktemp -d /tmp/vestrola-drop-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/prog"
cp "$binary" "$work/prog/vestrola" # its settings file lands beside it

# A solid red picture: the only red on the screen once it is shown.
picture="$work/red pict"$'\xc3\xbc'"re.bmp"
/usr/bin/python3 - "$picture" <<'PY'
import sys
from PIL import Image
Image.new("RGB", (40, 30), (255, 0, 0)).save(sys.argv[1], "BMP")
PY
[ -f "$picture" ] || { echo "drop: no picture" >&2; exit 1; }

cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 source_tool=$2 picture=$3 wm=$4
wmpid=""
if [ -n "$wm" ]; then
  "$wm" >/dev/null 2>&1 &
  wmpid=$!
  sleep 1
fi
WIN16_DISPLAY=sdl "$work/prog/vestrola" &
pid=$!
trap 'kill "$pid" $wmpid 2>/dev/null || true' EXIT
id=""
for _ in $(seq 1 100); do
  id=$(xdotool search --onlyvisible --name '^Vestrola$' 2>/dev/null | tail -n1 || true)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "drop: no window" >&2; exit 1; }
sleep 0.5
# red_pixels - how many pure red pixels the screen shows.
red_pixels() {
  import -window root "$work/shot.png"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
print(sum(1 for p in im.getdata() if p == (255, 0, 0)))' "$work/shot.png"
}
before=$(red_pixels)
eval "$(xdotool getwindowgeometry --shell "$id")"
x=$((X + WIDTH / 3)) y=$((Y + HEIGHT / 2))
# SDL reads the pointer for the drop's place: it is where the drop is.
xdotool mousemove "$x" "$y"
sleep 0.2
"$source_tool" "$id" "$x" "$y" "$picture"
after=0
for _ in $(seq 1 30); do
  after=$(red_pixels)
  [ "$after" -gt 1000 ] && break
  sleep 0.2
done
echo "drop: red pixels before $before, after $after" >&2
[ "$before" -eq 0 ] && [ "$after" -gt 1000 ]
# Closed as the user would, so that the program ends cleanly and says so.
xdotool windowfocus "$id" 2>/dev/null || true
sleep 0.3
xdotool key alt+F4 2>/dev/null || true
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "drop: vestrola did not close on Alt+F4" >&2
  exit 1
fi
wait "$pid"
INNER
chmod +x "$work/drive.sh"

xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 800x600x24" \
  "$work/drive.sh" "$work" "$source_tool" "$picture" "$wm"
echo "drop: ok"
