# xwait.sh - waiting for the program's windows on an X server, for the
# test scripts that drive it (sourced; they copy it beside their inner
# scripts, which run under xvfb-run).

# start_openbox - starts openbox and waits (10 seconds at most) until it
# manages the screen; its pid in ob.
start_openbox() {
  local _
  openbox --sm-disable >/dev/null 2>&1 &
  ob=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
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
# has the keyboard focus; fails after 10 seconds. The platform gives it
# the focus itself; without a window manager that can come late, so after
# a while it is given by hand.
wait_focus() {
  local id f i
  for i in $(seq 1 100); do
    id=$(window_id "$1")
    if [ -n "$id" ]; then
      f=$(xdotool getwindowfocus 2>/dev/null || true)
      if [ "$f" = "$id" ]; then
        sleep 0.3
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
