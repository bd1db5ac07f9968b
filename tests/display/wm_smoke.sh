#!/usr/bin/env bash
# Runs wm_smoke under Xvfb twice: on a bare X server and under openbox, a
# real window manager that this script starts; each at scales 1 and 2.
# Then checks that the window at scale 2 is exactly the one at scale 1
# with every pixel doubled. Skips (77) when a tool is missing.
#
# Usage: wm_smoke.sh PATH/TO/wm_smoke
set -u
prog="$1"
for t in xvfb-run import xprop wmctrl xdotool openbox /usr/bin/python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t missing"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil missing"; exit 77; }
work=$(mktemp -d /tmp/wm-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
prog=$1 mode=$2 work=$3
if [ "$mode" = wm ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  ob=$!
  trap 'kill $ob 2>/dev/null' EXIT
  # openbox is ready once it announces itself on the root window.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
rc=0
for scale in 1 2; do
  WIN16_DISPLAY=sdl WIN16_SCALE=$scale timeout 60 "$prog" "$mode" \
    "$work/$mode-$scale.png" || rc=1
done
exit $rc
INNER

rc=0
for mode in nowm wm; do
  # A random first display number: -a alone always tries :99 first.
  xvfb-run -n $((200 + RANDOM % 600)) -a -s "-noreset -screen 0 1024x768x24" \
    bash "$work/inner.sh" "$prog" "$mode" "$work" || rc=1
  /usr/bin/python3 - "$work/$mode-1.png" "$work/$mode-2.png" "$mode" <<'PY' || rc=1
import sys
from PIL import Image
one, two = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
w, h = one.size
if two.size != (2 * w, 2 * h):
    sys.exit(f"{sys.argv[3]}: scale 2 is {two.size}, scale 1 {one.size}")
a, b = one.load(), two.load()
bad = [(x, y) for y in range(2 * h) for x in range(2 * w)
       if b[x, y] != a[x // 2, y // 2]]
if bad:
    sys.exit(f"{sys.argv[3]}: {len(bad)} pixels differ, first at {bad[0]}")
print(f"{sys.argv[3]}: {w}x{h} doubled exactly")
PY
done

# The scale the desktop asks for when WIN16_SCALE is unset: GDK_SCALE,
# else Xft.dpi, else the screen's DPI, each / 96 rounded. Each case: the
# server's DPI, Xft.dpi, WIN16_SCALE, GDK_SCALE ("-": unset), the logical
# screen. -noreset keeps the resources set here for the next client.
cat >"$work/metrics.sh" <<'INNER'
#!/usr/bin/env bash
prog=$1 xft=$2 win16=$3 gdk=$4
[ -n "$xft" ] && xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$xft
"
env -u WIN16_SCALE -u GDK_SCALE ${win16:+WIN16_SCALE=$win16} ${gdk:+GDK_SCALE=$gdk} \
  WIN16_DISPLAY=sdl "$prog" metrics
INNER
while read -r dpi xft win16 gdk want; do
  [ "$xft" = - ] && xft=""
  [ "$win16" = - ] && win16=""
  [ "$gdk" = - ] && gdk=""
  got=$(xvfb-run -n $((200 + RANDOM % 600)) -a \
    -s "-screen 0 1024x768x24 -dpi $dpi -noreset" \
    bash "$work/metrics.sh" "$prog" "$xft" "$win16" "$gdk")
  if [ "$got" != "$want" ]; then
    echo "dpi $dpi, Xft.dpi '$xft', WIN16_SCALE '$win16', GDK_SCALE '$gdk':" \
      "screen '$got', expected '$want'" >&2
    rc=1
  fi
done <<'CASES'
100 - - - 1024 768
192 - - - 512 384
160 - - - 512 384
192 96 - - 1024 768
96 192 - - 512 384
96 288 - - 341 256
192 - - 1 1024 768
96 - 3 2 341 256
96 - 9 2 512 384
96 - - 0 1024 768
CASES
[ "$rc" = 0 ] && echo "scales: as the desktop asks"
exit $rc
