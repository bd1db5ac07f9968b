# scripts/windows/convert.sh - the converter's cases of the Windows tests,
# sourced by scripts/windows-test.sh once the Wine prefix is made:
# vestrola-convert.exe's batch form, clashes, names beyond the code page
# and Ctrl+C, beside the native converter ($convert), by
# tests/convert/wine_batch.py. Adds its counts to the program's (up, uf)
# and sets status on a failure.
/usr/bin/python3 tests/convert/wine_batch.py --exe build/windows/vestrola-convert.exe \
  --native "$convert" --keys build/windows-build/tests/convert/console_keys.exe |
  tee build/windows-convert.log || status=1
read -r cp cf < <(grep -Eo '^wine convert: [0-9]+ passed, [0-9]+ failed' \
  build/windows-convert.log | grep -Eo '[0-9]+' | tr '\n' ' '; echo)
up=$(( ${up:-0} + ${cp:-0} )) uf=$(( ${uf:-0} + ${cf:-1} )) # no count: a failure
