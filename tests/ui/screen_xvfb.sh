#!/usr/bin/env bash
# The built vestrola on screens where its window barely fits, in a real
# SDL window under Xvfb: on a 1024 x 768 screen of 384 dpi (a desktop
# scale of 4) the window is drawn at the largest scale at which it fits
# (2), and on a 320 x 200 screen it stands at the top left corner, which
# is also the place it saves.
#
# Usage: screen_xvfb.sh PATH/TO/vestrola
set -euo pipefail

binary=$1
work=$(mktemp -d /tmp/vestrola-screen-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/vestrola" # its settings file lands beside it
cp "$(dirname "$0")/xwait.sh" "$work/"

cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 want=$2
. "$work/xwait.sh"
env -u WIN16_SCALE -u GDK_SCALE WIN16_DISPLAY=sdl "$work/vestrola" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
id=$(wait_window Vestrola)
[ -n "$id" ] || { echo "screen: no window" >&2; exit 1; }
settle || true
eval "$(xdotool getwindowgeometry --shell "$id")"
got="$X,$Y ${WIDTH}x$HEIGHT"
echo "screen: window at $got" >&2
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
case "$want" in
fits:*)
  # fits:SCALE:SCREENW:SCREENH - the logical window times SCALE.
  IFS=: read -r _ scale sw sh <<<"$want"
  [ $((WIDTH % scale)) -eq 0 ] && [ $((WIDTH / scale)) -eq 367 ] &&
    [ "$WIDTH" -le "$sw" ] && [ "$HEIGHT" -le "$sh" ] &&
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ]
  ;;
corner)
  [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] &&
    grep -q '^WindowPos=0,0' "$work/vestrola.INI"
  ;;
esac
INNER
chmod +x "$work/drive.sh"

fail=0
xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 1024x768x24 -dpi 384" \
  "$work/drive.sh" "$work" fits:2:1024:768 || { echo "screen: FAILED at 384 dpi" >&2; fail=1; }
rm -f "$work/vestrola.INI"
xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 320x200x24" \
  "$work/drive.sh" "$work" corner || { echo "screen: FAILED on 320 x 200" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "screen: ok"
exit "$fail"
