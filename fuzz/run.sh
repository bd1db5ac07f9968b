#!/usr/bin/env bash
# run.sh BINARY SECONDS - a bounded fuzzing run of fuzz_read_convert from a
# freshly generated seed corpus (made by fuzz_make_seeds, built beside
# it), then one of fuzz_urilist (the reader of a
# drop's file list, built beside it) for the same time. Fails on any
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
mkdir -p "$work/corpus" "$work/urilist"
"$seeds" "$work/corpus"
# Seeds for the list reader: its first byte picks the cap of names.
printf '\0file:///tmp/a.bmp\r\nfile:///tmp/b\r\n' >"$work/urilist/crlf"
printf '\0# comment\r\nfile://localhost/tmp/a%%20b\nfile://myhost/c' >"$work/urilist/hosts"
printf '\3file:///tmp/a%%00b\r\nfile:///tmp/a%%\r\nfile:/x?y#z\r\n' >"$work/urilist/bad"

failed=0
# fuzz_one NAME BINARY CORPUS
fuzz_one() {
  local status=0 log="$work/$1.log"
  (cd "$work" && "$2" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 "$3") >"$log" 2>&1 || status=$?
  tail -n 5 "$log"
  if [ "$status" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|left behind' "$log"; then
    echo "fuzz: $1 FAILED (status $status); log and crash inputs in $work" >&2
    failed=1
  else
    echo "fuzz: $1: no crash in ${seconds}s"
  fi
}
fuzz_one read_convert "$binary" corpus
urilist=$(dirname "$binary")/fuzz_urilist
if [ -x "$urilist" ]; then
  fuzz_one urilist "$urilist" urilist
else
  echo "fuzz: no $urilist" >&2
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
rm -rf "$work"
