#!/usr/bin/env bash
# The built vestrola on an X server beside another X program: the menu
# key alone selecting the system-menu box, the caption drawn inactive
# while the other program has the focus and active again when ours takes
# it back (bare and under openbox), a menu or a dropped-down list closed
# by a click outside the program (on the root window, on a window that
# takes no focus), and the window drawn, not left black, on a 256-colour
# server. Skips (77) when a tool is missing. With SHOTS=DIR set, the
# screens it looks at are kept there, named by what they show.
#
# Usage: popups_xvfb.sh PATH/TO/vestrola
set -u
binary=$1
for t in xvfb-run xwininfo xdotool openbox import /usr/bin/python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t missing"; exit 77; }
done
work=$(mktemp -d /tmp/vestrola-popups-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp "$binary" "$work/bin/vestrola"
here=$(dirname "$0")
cp "$here/xwait.sh" "$here/xclient.py" "$work/"
rc=0

cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work=$1 mode=$2
rc=0
fail() { echo "popups ($mode): $*" >&2; rc=1; }
. "$work/xwait.sh"
[ "$mode" = wm ] && start_openbox
cd "$work/bin"
WIN16_DISPLAY=sdl ./vestrola 2>"$work/$mode.err" &
pid=$!
/usr/bin/python3 "$work/xclient.py" 880 40 120 120 >"$work/client" &
client=$!
trap 'kill $pid $client ${ob:-} 2>/dev/null' EXIT

n=0
# shot NAME - the screen now, into $work/$mode-NAME.png (and SHOTS).
shot() {
  n=$((n + 1))
  import -window root "$work/$mode-$1.png"
  [ -n "${SHOTS:-}" ] && cp "$work/$mode-$1.png" "$SHOTS/$mode-$n-$1.png"
}
# pixel NAME X Y - "R,G,B" of the screen NAME at X, Y.
pixel() {
  /usr/bin/python3 -c 'import sys
from PIL import Image
print("%d,%d,%d" % Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3]))))' \
    "$work/$mode-$1.png" "$2" "$3"
}
# Our visible windows: the main window, and a menu or list while open.
windows() { xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l; }
wait_windows() {
  for _ in $(seq 1 30); do
    [ "$(windows)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

wait_focus Vestrola || { fail "no focused window; vestrola said: $(cat "$work/$mode.err")"; exit 1; }
main=$(window_id Vestrola)
for _ in $(seq 1 30); do [ -s "$work/client" ] && break; sleep 0.1; done
other=$(cat "$work/client")
# A window manager places a new window where it likes: put it back, clear
# of ours.
if [ "$mode" = wm ]; then
  xdotool windowmove "$other" 880 40
  settle
fi
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y
box_x=$((mx + 6)) box_y=$((my + 6))     # the system-menu box's face
cap_x=$((mx + 30)) cap_y=$((my + 8))    # the caption beside it
face=192,192,192 inverted=63,63,63 navy=0,0,128 white=255,255,255
one=$(windows)

if [ "$mode" = x8 ]; then
  shot x8
  [ "$(pixel x8 $cap_x $cap_y)" = $navy ] || fail "caption not drawn: $(pixel x8 $cap_x $cap_y)"
  [ "$(pixel x8 $((mx + 40)) $((my + 60)))" = $face ] || fail "client not drawn"
  exit $rc
fi

if [ "$mode" = nowm ]; then
  # F10 alone selects the box; Esc leaves; Alt alone, then Down, opens.
  xdotool key F10
  wait_pixel $box_x $box_y $inverted
  shot f10
  [ "$(pixel f10 $box_x $box_y)" = $inverted ] || fail "F10: box not selected: $(pixel f10 $box_x $box_y)"
  xdotool key Escape
  wait_pixel $box_x $box_y $face
  shot f10-esc
  [ "$(pixel f10-esc $box_x $box_y)" = $face ] || fail "Esc: box still selected"
  xdotool key alt
  wait_pixel $box_x $box_y $inverted || fail "Alt: box not selected"
  xdotool key Down
  wait_windows $((one + 1)) || fail "Alt, Down: no menu"
  xdotool key Escape Escape
  wait_windows "$one" || fail "Esc, Esc: the menu stays"
fi

# A menu open, a click outside the program: on the root window, then on
# the other program's window.
for target in root other; do
  if [ "$mode" = wm ]; then
    xdotool mousemove $((mx + 12)) $((my + 12)) click 1 # openbox keeps Alt+Space
  else
    xdotool key alt+space
  fi
  wait_windows $((one + 1)) || fail "no menu opened"
  shot menu-open-$target
  if [ $target = root ]; then
    xdotool mousemove 1000 740 click 1
  else
    xdotool mousemove 940 100 click 1
  fi
  wait_windows "$one" || fail "a click on the $target left the menu open"
  shot menu-after-$target-click
  # The other program's window, clicked under openbox, took the focus.
  [ "$mode" = wm ] && [ $target = other ] && xdotool mousemove $((mx + 100)) $((my + 100)) click 1
  wait_focus Vestrola || fail "the focus did not come back"
done

# The Places list dropped down in the Open dialog, a click on the root.
xdotool key space
if wait_focus Open; then
  xdotool key alt+p
  settle
  xdotool key alt+Down
  wait_windows $((one + 2)) || fail "Places did not drop down"
  shot places-open
  xdotool mousemove 1000 740 click 1
  wait_windows $((one + 1)) || fail "a click on the root left Places open"
  shot places-after-root-click
  xdotool key Escape
  wait_focus Vestrola || fail "the Open dialog did not close"
else
  fail "no Open dialog"
fi

# The other program takes the focus: our caption is drawn inactive, and
# active again once a click into our window takes the focus back.
if [ "$mode" = wm ]; then
  xdotool mousemove 940 100 click 1
else
  xdotool windowfocus "$other"
fi
wait_pixel $cap_x $cap_y $white
shot other-focused
[ "$(pixel other-focused $cap_x $cap_y)" = $white ] || fail "caption still active: $(pixel other-focused $cap_x $cap_y)"
xdotool mousemove $((mx + 100)) $((my + 150)) click 1
for _ in $(seq 1 50); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ] || fail "the click did not take the focus back"
wait_pixel $cap_x $cap_y $navy
shot focus-back
[ "$(pixel focus-back $cap_x $cap_y)" = $navy ] || fail "caption not active again: $(pixel focus-back $cap_x $cap_y)"
exit $rc
INNER
chmod +x "$work/drive.sh"

for mode in nowm wm x8; do
  depth=24
  [ $mode = x8 ] && depth=8
  xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 1024x768x$depth" \
    "$work/drive.sh" "$work" "$mode" || rc=1
done
[ "$rc" = 0 ] && echo "popups: ok"
exit $rc
