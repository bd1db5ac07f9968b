#!/usr/bin/env bash
# Runs the SDL smoke program on a private X server (Xvfb). Skips (77)
# when xvfb-run or ImageMagick's import is not installed.
set -u
prog="$1"
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run missing"; exit 77; }
command -v import >/dev/null 2>&1 || { echo "import missing"; exit 77; }
WIN16_DISPLAY=sdl exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$prog"
