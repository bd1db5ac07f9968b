# xwait.sh - waiting for the program's windows, the window manager and
# the screen's pixels on an X server, never for a guessed time, for the
# test scripts that drive it (sourced; they copy it beside their inner
# scripts, which run under xvfb-run).

# start_openbox - starts openbox and waits (10 seconds at most) until it
# manages the screen; its pid in ob.
start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  ob=$!
  wait_wm || true
}

# window_id TITLE - the visible window with this title ("" when none).
window_id() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true
}

# wait_window TITLE [TENTHS] [PID] - prints the window's id once it is
# shown, or nothing after TENTHS tenths of a second (100) or once the
# process PID has ended.
wait_window() {
  local id="" _
  for _ in $(seq 1 "${2:-100}"); do
    id=$(window_id "$1")
    [ -n "$id" ] && break
    if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "$id"
}

# wait_focus TITLE - waits until the window with this title is shown and
# has the keyboard focus, and the screen is still; fails after 10 seconds. The platform gives it
# the focus itself; without a window manager that can come late, so after
# a while it is given by hand.
wait_focus() {
  local id f i
  for i in $(seq 1 100); do
    id=$(window_id "$1")
    if [ -n "$id" ]; then
      f=$(xdotool getwindowfocus 2>/dev/null || true)
      if [ "$f" = "$id" ]; then
        settle || true
        return 0
      fi
      if [ "$i" -gt 30 ]; then
        xdotool windowfocus "$id" 2>/dev/null || true
      fi
    fi
    sleep 0.1
  done
  return 1
}

# screen_sum - a checksum of the whole screen's pixels as they are now.
screen_sum() {
  import -window root rgb:- 2>/dev/null | md5sum
}

# settle [TENTHS] - waits until the screen has stayed the same over three
# looks a tenth of a second apart, what input set off drawn by then;
# fails (1) when it is still changing after TENTHS tenths (50).
settle() {
  local last="" now same=0 _
  for _ in $(seq 1 "${1:-50}"); do
    now=$(screen_sum)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
  return 1
}

# changed_from SUM [TENTHS] - waits until the screen differs from the one
# whose screen_sum was SUM, and then until it is still: for input that
# must change it. Fails (1) when it has not changed after TENTHS tenths
# of a second (50) or does not come to rest.
changed_from() {
  local _
  for _ in $(seq 1 "${2:-50}"); do
    if [ "$(screen_sum)" != "$1" ]; then
      settle
      return
    fi
    sleep 0.1
  done
  return 1
}

# screen_pixel X Y - "R,G,B" of the screen at X, Y now.
screen_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# wait_pixel X Y R,G,B [TENTHS] - waits until the screen shows that colour
# at X, Y; fails (1) after TENTHS tenths of a second (50).
wait_pixel() {
  local _
  for _ in $(seq 1 "${4:-50}"); do
    [ "$(screen_pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_wm - waits (10 seconds at most) until a window manager manages the
# screen, as one that follows the desktop's conventions announces.
wait_wm() {
  local _
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}
