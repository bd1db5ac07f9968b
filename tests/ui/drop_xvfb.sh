#!/usr/bin/env bash
# Drops files on the built vestrola in a real SDL window under Xvfb, as a
# file manager would (XDND, through xdnd_source), and checks what the
# window shows and what the source hears:
# - a picture whose name has a blank and a non-ASCII letter (they travel
#   percent-encoded) appears in the preview;
# - hostile and unusual file lists: comments, hosts, escapes that are bad
#   or name a NUL (refused: nothing loads, the source hears "not
#   accepted");
# - a list of 70,000 names loads its first, and the next drop its own;
# - a source that lists its types on XdndTypeList;
# - while the system menu is open, in keyboard Move, and under an error
#   box, the drop is refused at the status and, dropped anyway, finished
#   as not accepted.
# Each picture has a colour of its own, counted on the screen.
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
cp "$(dirname "$0")/xwait.sh" "$work/"

/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
w = sys.argv[1]
for name, rgb in [("red pict\u00fcre.bmp", (255, 0, 0)), ("green.bmp", (0, 255, 0)),
                  ("yellow.bmp", (255, 255, 0)), ("magenta.bmp", (255, 0, 255)),
                  ("d", (0, 0, 255)), ("cyan.bmp", (0, 255, 255))]:
    Image.new("RGB", (40, 30), rgb).save(w + "/" + name, "BMP")
open(w + "/broken.bmp", "wb").write(b"BM" + b"\0" * 10)
PY

cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 source_tool=$2 wm=$3
. "$work/xwait.sh"
wmpid=""
if [ -n "$wm" ]; then
  "$wm" >/dev/null 2>&1 &
  wmpid=$!
  wait_wm || { echo "drop: $wm did not start" >&2; exit 1; }
fi
WIN16_DISPLAY=sdl "$work/prog/vestrola" &
pid=$!
trap 'kill "$pid" $wmpid 2>/dev/null || true' EXIT
id=$(wait_window Vestrola)
[ -n "$id" ] || { echo "drop: no window" >&2; exit 1; }
settle || true
fail=0
# pixels R G B - how many pixels of that colour the screen shows.
pixels() {
  import -window root "$work/shot.png"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
c = tuple(int(v) for v in sys.argv[2:5])
print(sum(1 for p in im.getdata() if p == c))' "$work/shot.png" "$@"
}
# shows NAME R G B - waits for the colour to fill the preview.
shows() {
  local name=$1 n=0
  shift
  for _ in $(seq 1 30); do
    n=$(pixels "$@")
    [ "$n" -gt 1000 ] && break
    sleep 0.2
  done
  echo "drop: $name: $n pixels of $*" >&2
  [ "$n" -gt 1000 ] || { echo "drop: FAILED: $name" >&2; fail=1; }
}
# none NAME R G B - the colour is nowhere on the screen.
none() {
  local name=$1 n
  shift
  settle || true
  n=$(pixels "$@")
  echo "drop: $name: $n pixels of $*" >&2
  [ "$n" -eq 0 ] || { echo "drop: FAILED: $name shows $*" >&2; fail=1; }
}
# hears NAME WANT [OPTIONS] [FILE...] - drops; the source's last line and
# its exit status must be WANT ("0:finished: accepted", ...).
hears() {
  local name=$1 want=$2 got status=0
  shift 2
  local opts=()
  while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do
    opts+=("$1")
    [ "$1" = --list ] && { opts+=("$2"); shift; }
    shift
  done
  got=$("$source_tool" "${opts[@]}" "$id" "$x" "$y" "$@" | tail -n1) || status=$?
  echo "drop: $name: source heard \"$got\" (status $status)" >&2
  [ "$status:$got" = "$want" ] || {
    echo "drop: FAILED: $name: wanted \"$want\"" >&2
    fail=1
  }
}
eval "$(xdotool getwindowgeometry --shell "$id")"
x=$((X + WIDTH / 3)) y=$((Y + HEIGHT / 2))
xdotool mousemove "$x" "$y"

none "before any drop" 255 0 0
hears "one picture" "0:finished: accepted" "$work/red pict"$'\xc3\xbc'"re.bmp"
shows "one picture" 255 0 0

# The lists, byte for byte. Refused lists name a blue decoy ($work/d) in
# the ways a lax reader takes it.
printf 'a\r\n' >"$work/l-plain"
printf '# comment\r\nfile://%s/green.bmp\r\n' "$work" >"$work/l-comment"
printf 'file://localhost%s/yellow.bmp\n' "$work" >"$work/l-localhost"
printf 'file://%s%s/magenta.bmp\r\n' "$(hostname)" "$work" >"$work/l-host"
printf 'file://%s/d%%00b.bmp\r\n' "$work" >"$work/l-nul"
printf 'file://%s/d%%\r\n' "$work" >"$work/l-percent"
printf 'file://elsewhere%s/d\r\n' "$work" >"$work/l-otherhost"
hears "plain word" "3:finished: not accepted" --list "$work/l-plain"
hears "comment" "0:finished: accepted" --list "$work/l-comment"
shows "comment" 0 255 0
hears "localhost" "0:finished: accepted" --list "$work/l-localhost"
shows "localhost" 255 255 0
hears "this host" "0:finished: accepted" --list "$work/l-host"
shows "this host" 255 0 255
for l in nul percent otherhost; do
  hears "$l" "3:finished: not accepted" --list "$work/l-$l"
done
none "refused lists" 0 0 255

# 70,000 names: the first loads; the next drop starts clean.
/usr/bin/python3 -c '
import sys
w = sys.argv[1]
open(w + "/l-many", "w").write(("file://%s/cyan.bmp\r\n" % w) * 70000)' "$work"
hears "70,000 names" "0:finished: accepted" --list "$work/l-many"
shows "70,000 names" 0 255 255
hears "one after many" "0:finished: accepted" "$work/green.bmp"
shows "one after many" 0 255 0
# More types than XdndEnter holds: the target reads them from the source.
hears "types listed" "0:finished: accepted" --type-list "$work/red pict"$'\xc3\xbc'"re.bmp"
shows "types listed" 255 0 0

# Refused while a loop runs or a box is open: nothing loads (yellow is
# not shown now), and once it is over a drop is taken again.
# The drops go beside the menu, where only the main window is.
x=$((X + WIDTH * 5 / 6))
before=$(screen_sum)
xdotool mousemove $((X + 12)) $((Y + 12)) click 1 # the system menu
changed_from "$before" || echo "drop: the system menu did not open" >&2
hears "menu open" "2:status: refused" "$work/yellow.bmp"
hears "menu open, dropped anyway" "3:finished: not accepted" --drop-anyway "$work/yellow.bmp"
before=$(screen_sum)
xdotool key m # Move, by the keyboard
changed_from "$before" || echo "drop: the menu did not close for Move" >&2
hears "moving" "2:status: refused" "$work/yellow.bmp"
hears "moving, dropped anyway" "3:finished: not accepted" --drop-anyway "$work/yellow.bmp"
xdotool key Escape # the outline, where drawn, goes: nothing else changes
none "loops" 255 255 0
before=$(screen_sum)
hears "broken file" "0:finished: accepted" "$work/broken.bmp"
changed_from "$before" || echo "drop: no error box" >&2
hears "under the error box" "2:status: refused" "$work/yellow.bmp"
hears "under the error box, dropped anyway" "3:finished: not accepted" --drop-anyway "$work/yellow.bmp"
before=$(screen_sum)
xdotool key Return
changed_from "$before" || echo "drop: the error box stayed" >&2
none "under the box" 255 255 0
xdotool mousemove "$x" "$y"
hears "after the box" "0:finished: accepted" "$work/yellow.bmp"
shows "after the box" 255 255 0

# Closed as the user would, so that the program ends cleanly and says so.
xdotool windowfocus "$id" 2>/dev/null || true
for _ in $(seq 1 50); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && break
  sleep 0.1
done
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
exit "$fail"
INNER
chmod +x "$work/drive.sh"

xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 800x600x24" \
  "$work/drive.sh" "$work" "$source_tool" "$wm"
echo "drop: ok"
