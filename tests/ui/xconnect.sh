#!/usr/bin/env bash
# The built vestrola and the X server it is pointed at: no DISPLAY, a
# server that is missing, one that refuses, one that takes the connection
# and never answers (each a one-line message and exit 1, the first three
# at once), and one that is there but slow to answer, which is waited
# for. Skips (77) when a tool is missing.
#
# Usage: xconnect.sh PATH/TO/vestrola
set -u
binary=$1
for t in xvfb-run xauth xdotool /usr/bin/python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t missing"; exit 77; }
done
work=$(mktemp -d /tmp/vestrola-xconnect-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -f "${sockets[@]}"
  rm -rf "$work"
}
sockets=()
trap cleanup EXIT
rc=0
fail() { echo "xconnect: $*" >&2; rc=1; }

# A display number with no server and no socket.
free_display() {
  local n=$((1000 + RANDOM % 8000))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
  done
  echo "$n"
}

# A network namespace of its own (as a CI run may have) starts with its
# loopback down: it is brought up, or the TCP case is left out.
loopback=1
if command -v ip >/dev/null 2>&1 &&
  ! ip -o link show lo 2>/dev/null | grep -qE '[<,]UP[,>]'; then
  ip link set lo up 2>/dev/null || loopback=0
fi

# A server that accepts connections on TCP and never answers.
/usr/bin/python3 - "$work/port" <<'PY' &
import socket, sys
s = socket.socket()
for n in range(500, 900):
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        pass
s.listen(8)
open(sys.argv[1], "w").write(str(n))
held = []
while True:
    held.append(s.accept()[0])
PY
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done

# A socket that is there but takes no connection: refused.
refused=$(free_display)
mkdir -p /tmp/.X11-unix
sockets+=("/tmp/.X11-unix/X$refused")
/usr/bin/python3 - "/tmp/.X11-unix/X$refused" "$work/refused" <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])  # bound, never listening
open(sys.argv[2], "w").write("1")
time.sleep(600)
PY
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/refused" ] && break; sleep 0.1; done

missing=$(free_display)
while [ "$missing" = "$refused" ]; do missing=$(free_display); done
port=$(cat "$work/port")
while IFS='|' read -r dpy want; do
  [ -n "$dpy$want" ] || continue
  start=$(date +%s%N)
  # The timeout only stops a hang; the program must end on its own.
  out=$(env -u WAYLAND_DISPLAY -u WIN16_DISPLAY DISPLAY="$dpy" \
    timeout 30 "$binary" 2>&1 >/dev/null)
  code=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  echo "xconnect: DISPLAY=\"$dpy\": exit $code after $ms ms: $out"
  [ "$code" = 1 ] || fail "DISPLAY=\"$dpy\": exit status $code"
  [ "$out" = "$want" ] || fail "DISPLAY=\"$dpy\": said \"$out\", not \"$want\""
done <<CASES
|no display: set DISPLAY, or WIN16_DISPLAY=headless
:$missing|cannot connect to X display :$missing: No such file or directory
:$refused|cannot connect to X display :$refused: Connection refused
$([ "$loopback" = 1 ] && echo "127.0.0.1:$port|cannot connect to X display 127.0.0.1:$port: the server did not answer within 10 seconds")
CASES

# A server that is there but slow: a socket of its own display number
# hands each connection on to a real X server after 2.5 seconds. The
# program waits for it and shows its window there.
slow=$(free_display)
while [ "$slow" = "$refused" ] || [ "$slow" = "$missing" ]; do slow=$(free_display); done
sockets+=("/tmp/.X11-unix/X$slow")
cat >"$work/slow.sh" <<'INNER'
#!/usr/bin/env bash
set -u
binary=$1 slow=$2 work=$3
. "$work/xwait.sh"
real=${DISPLAY#:}
real=${real%%.*}
# The real server's cookie, for the relay's display number too.
xauth add ":$slow" . "$(xauth list "$DISPLAY" | awk '{print $3; exit}')"
/usr/bin/python3 - "/tmp/.X11-unix/X$slow" "/tmp/.X11-unix/X$real" "$work/slow" <<'PY' &
import os, select, socket, sys, threading, time
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(8)
open(sys.argv[3], "w").write("1")
def relay(c):
    time.sleep(2.5)
    s = socket.socket(socket.AF_UNIX)
    s.connect(sys.argv[2])
    ends = [c, s]
    while True:
        r, _, _ = select.select(ends, [], [])
        for a in r:
            b = s if a is c else c
            data = a.recv(65536)
            if not data:
                return
            b.sendall(data)
while True:
    threading.Thread(target=relay, args=(listener.accept()[0],), daemon=True).start()
PY
relay=$!
for _ in $(seq 1 50); do [ -s "$work/slow" ] && break; sleep 0.1; done
(cd "$work" && DISPLAY=":$slow" WIN16_DISPLAY=sdl exec "$binary") 2>"$work/slow.err" &
pid=$!
shown=$(wait_window Vestrola 300 "$pid")
code=0
if [ -z "$shown" ]; then
  echo "xconnect: slow server: no window; vestrola said: $(cat "$work/slow.err")" >&2
  code=1
else
  echo "xconnect: slow server: the window came up"
fi
kill $pid $relay 2>/dev/null
wait $pid 2>/dev/null
exit $code
INNER
chmod +x "$work/slow.sh"
cp "$binary" "$work/vestrola"
cp "$(dirname "$0")/xwait.sh" "$work/"
xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$work/slow.sh" "$work/vestrola" "$slow" "$work" ||
  fail "a slow server was taken for none"
exit $rc
