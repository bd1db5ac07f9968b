#!/usr/bin/env bash
# run.sh BINARY SECONDS - a bounded fuzzing run of fuzz_read_convert from a
# freshly generated seed corpus (made by fuzz_make_seeds, built beside
# it) and of fuzz_read (the reader alone, built beside it) from the same
# seeds, the two sharing SECONDS; then one of fuzz_urilist (the reader
# of a drop's file list, built beside it) for SECONDS. Fails on any
# crash, leak or sanitizer report; what the fuzzer found is left in the
# work folder it names.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BINARY SECONDS" >&2
  exit 64
fi
binary=$(readlink -f "$1")
seconds=$2
seeds="$(dirname "$binary")/fuzz_make_seeds"
if [ ! -x "$seeds" ]; then
  echo "$0: $seeds is missing: build the fuzz_make_seeds target" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vestrola-fuzz.XXXXXX")
mkdir -p "$work/corpus" "$work/read" "$work/urilist"
"$seeds" "$work/corpus"
cp "$work/corpus"/* "$work/read"/
# Seeds for the list reader: its first byte picks the cap of names.
printf '\0file:///tmp/a.bmp\r\nfile:///tmp/b\r\n' >"$work/urilist/crlf"
printf '\0# comment\r\nfile://localhost/tmp/a%%20b\nfile://myhost/c' >"$work/urilist/hosts"
printf '\3file:///tmp/a%%00b\r\nfile:///tmp/a%%\r\nfile:/x?y#z\r\n' >"$work/urilist/bad"

failed=0
# fuzz_one NAME BINARY CORPUS SECONDS
fuzz_one() {
  local status=0 log="$work/$1.log"
  (cd "$work" && "$2" -max_total_time="$4" -rss_limit_mb=2048 \
    -timeout=10 "$3") >"$log" 2>&1 || status=$?
  tail -n 5 "$log"
  if [ "$status" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|left behind' "$log"; then
    echo "fuzz: $1 FAILED (status $status); log and crash inputs in $work" >&2
    failed=1
  else
    echo "fuzz: $1: no crash in ${4}s"
  fi
}
# The reader's two targets share the time the first had alone (each at
# least a second: 0 would be no bound at all to libFuzzer).
read_seconds=$((seconds > 1 ? seconds / 2 : 1))
convert_seconds=$((seconds - read_seconds > 0 ? seconds - read_seconds : 1))
fuzz_one read_convert "$binary" corpus "$convert_seconds"
# fuzz_beside NAME CORPUS SECONDS - fuzz_NAME, built beside BINARY.
fuzz_beside() {
  local other
  other=$(dirname "$binary")/fuzz_$1
  if [ -x "$other" ]; then
    fuzz_one "$1" "$other" "$2" "$3"
  else
    echo "fuzz: no $other" >&2
    failed=1
  fi
}
fuzz_beside read read "$read_seconds"
fuzz_beside urilist urilist "$seconds"
[ "$failed" -eq 0 ] || exit 1
rm -rf "$work"
