#!/usr/bin/env bash
# The built vestrola on the X desktop, as a user meets it: on a bare X
# server and under openbox (a real window manager started here). Checks
# its identity and taskbar state, Esc minimizing and the way back with the
# keyboard focus where it was, a close request while the About box is up,
# and the end of the process after the last window (xconnect.sh tries
# the DISPLAYs that cannot be reached). Skips (77) when a tool is missing.
#
# Usage: desktop.sh PATH/TO/vestrola
set -u
binary=$1
for t in xvfb-run xprop xwininfo wmctrl xdotool openbox import /usr/bin/python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t missing"; exit 77; }
done
work=$(mktemp -d /tmp/vestrola-desktop-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp "$binary" "$work/bin/vestrola"
cp "$(dirname "$0")/xwait.sh" "$work/"
rc=0
fail() { echo "desktop: $*" >&2; rc=1; }

# --- on the X server, without and with a window manager
cat >"$work/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work=$1 mode=$2
rc=0
fail() { echo "desktop ($mode): $*" >&2; rc=1; }
. "$work/xwait.sh"
[ "$mode" = wm ] && start_openbox
cd "$work/bin"
WIN16_DISPLAY=sdl ./vestrola 2>"$work/$mode.err" &
pid=$!
trap 'kill $pid ${ob:-} 2>/dev/null' EXIT

# Waits for the window with this title to have the keyboard focus.
focus() {
  wait_focus "$1" && return 0
  fail "no focused window \"$1\"; vestrola said: $(cat "$work/$mode.err")"
  kill -0 $pid 2>/dev/null || fail "vestrola has ended"
  exit 1
}
# The close request a window manager sends (its close button). Prints
# the time it went out (ns), which leaves the tool's own start-up out.
close_request() {
  if [ "$mode" = wm ]; then
    wmctrl -i -c "$1"
    date +%s%N
  else
    /usr/bin/python3 - "$1" <<'PY'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_long, ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
e = ClientMessage()
e.type, e.window, e.format = 33, int(sys.argv[1], 0), 32
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XCloseDisplay(d)
print(time.time_ns())
PY
  fi
}

focus Vestrola
main=$(window_id Vestrola)
prop() { xprop -id "$main" "$@" 2>/dev/null; }
prop WM_CLASS | grep -q '"vestrola", "Vestrola"' || fail "WM_CLASS: $(prop WM_CLASS)"
prop _NET_WM_STATE | grep -q SKIP && fail "in no taskbar: $(prop _NET_WM_STATE)"
prop -notype _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no window icon"
[ "$mode" = wm ] && ! wmctrl -l | grep -q ' Vestrola$' && fail "not in the window list"
import -window "$main" "$work/$mode-before.png"

# Esc minimizes; back again, the focus is on "Select Bitmap" as before,
# so Space opens the Open dialog.
# iconic - the main window is minimized: iconified under the window
# manager, else the Windows 3.1 icon at the bottom of the screen (a small
# window); y and h are its place.
iconic() {
  if [ "$mode" = wm ]; then
    prop WM_STATE | grep -q Iconic
  else
    geo=$(xwininfo -id "$main")
    y=$(echo "$geo" | awk '/Absolute upper-left Y/ {print $4}')
    h=$(echo "$geo" | awk '/Height/ {print $2}')
    [ "$((y + h))" -ge 700 ] && [ "$h" -lt 100 ]
  fi
}
xdotool key Escape
for _ in $(seq 1 50); do iconic && break; sleep 0.1; done
if [ "$mode" = wm ]; then
  iconic || fail "not iconified: $(prop WM_STATE)"
  wmctrl -i -a "$main" # as the taskbar does
else
  iconic || fail "no icon: y $y height $h"
  before=$(screen_sum)
  xdotool key alt+space
  changed_from "$before" || fail "Alt+Space: no system menu"
  xdotool key r
fi
focus Vestrola
import -window "$main" "$work/$mode-after.png"
xdotool key space
focus Open
if [ "$mode" = wm ]; then
  # A click on the main window leaves the dialog above it.
  open=$(window_id Open)
  geo=$(xwininfo -id "$main")
  x=$(echo "$geo" | awk '/Absolute upper-left X/ {print $4}')
  y=$(echo "$geo" | awk '/Absolute upper-left Y/ {print $4}')
  h=$(echo "$geo" | awk '/Height/ {print $2}')
  xdotool mousemove $((x + 20)) $((y + h - 10)) click 1
  settle || true
  /usr/bin/python3 - "$main" "$open" "$(xprop -root _NET_CLIENT_LIST_STACKING)" <<'PY' || fail "the dialog went below its owner"
import re, sys
ids = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", sys.argv[3])]
main, dlg = int(sys.argv[1]), int(sys.argv[2])
sys.exit(not (main in ids and dlg in ids and ids.index(dlg) > ids.index(main)))
PY
  focus Open
fi
xdotool key Escape
focus Vestrola

# The About box is up: a close request to the main window is ignored.
# Its system menu by the mouse: openbox keeps Alt+Space for its own menu.
geo=$(xwininfo -id "$main")
x=$(echo "$geo" | awk '/Absolute upper-left X/ {print $4}')
y=$(echo "$geo" | awk '/Absolute upper-left Y/ {print $4}')
before=$(screen_sum)
xdotool mousemove $((x + 12)) $((y + 12)) click 1
changed_from "$before" || fail "no system menu"
xdotool key a
focus "About Vestrola"
close_request "$main" >/dev/null
# A request that must change nothing: no event to wait for, only a time
# in which a wrong close would have come.
sleep 1
kill -0 $pid 2>/dev/null || fail "ended by a close request while disabled"
[ -n "$(window_id Vestrola)" ] || fail "main window gone under the About box"
xdotool key Return
focus Vestrola
start=$(close_request "$main")
for _ in $(seq 1 500); do kill -0 $pid 2>/dev/null || break; sleep 0.01; done
ms=$((($(date +%s%N) - start) / 1000000))
if kill -0 $pid 2>/dev/null; then
  fail "still running after the close request"
else
  wait $pid || fail "exit status $?"
  echo "desktop ($mode): ended $ms ms after the close request"
fi
exit $rc
INNER
chmod +x "$work/drive.sh"

for mode in nowm wm; do
  xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 1024x768x24" \
    "$work/drive.sh" "$work" "$mode" || rc=1
  # Restored whole: the window looks as it did before it was minimized.
  /usr/bin/python3 - "$work/$mode-before.png" "$work/$mode-after.png" <<'PY' || fail "$mode: restored window differs"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
sys.exit(a.size != b.size or a.tobytes() != b.tobytes())
PY
done
[ "$rc" = 0 ] && echo "desktop: ok"
exit $rc
