#!/usr/bin/env bash
# The installer under Wine, silently: it puts the programs, the fonts,
# the Start menu entry and "Open with Vestrola" in place; its uninstaller
# takes exactly those away, leaving a file the user put in the folder.
#
#   installer.sh SETUP.EXE     (WINEPREFIX set; prints one line a check)
set -uo pipefail
setup=$1
dir="$WINEPREFIX/drive_c/Program Files/Vestrola"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vestrola.lnk"
key='HKLM\Software\Classes\Applications\vestrola.exe\shell\open\command'
passed=0 failed=0
check() { # NAME COMMAND...
  if "${@:2}"; then echo "ok   $1"; passed=$((passed + 1))
  else echo "FAIL $1"; failed=$((failed + 1)); fi
}
query() { wine reg query "$1" 2>/dev/null | tr -d '\r'; }

wine "$setup" /S && wineserver -w
check "programs and fonts installed" test -f "$dir/vestrola.exe" -a \
  -f "$dir/vestrola-convert.exe" -a -f "$dir/fonts/sserife.fon" -a \
  -f "$dir/fonts/LiberationSans-Regular.ttf"
check "Start menu entry" test -f "$link"
check "Open with Vestrola for .bmp" \
  grep -qF '"C:\Program Files\Vestrola\vestrola.exe" "%1"' <(query "$key")
echo mine >"$dir/notes.txt"
wine "C:\\Program Files\\Vestrola\\uninstall.exe" /S && wineserver -w
# The uninstaller runs on from a copy of itself: wait for its work.
for _ in $(seq 100); do [ -f "$dir/vestrola.exe" ] || break; sleep 0.1; done
wineserver -w
check "uninstalled files gone" test ! -e "$dir/vestrola.exe" -a ! -e "$dir/fonts" \
  -a ! -e "$dir/uninstall.exe" -a ! -e "$link"
# Wine's reg says that a key is missing on standard output: its status.
gone() { ! wine reg query "$1" >/dev/null 2>&1; }
check "registry entries gone" gone 'HKLM\Software\Classes\Applications\vestrola.exe'
check "uninstall entry gone" \
  gone 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrola'
check "the user's own file kept" test -f "$dir/notes.txt"
rm -rf "$dir"
echo "wine installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
