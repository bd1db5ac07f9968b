#!/usr/bin/env bash
# run.sh BINARY SECONDS - a bounded fuzzing run of fuzz_read_convert from a
# freshly generated seed corpus (made by fuzz_make_seeds, built beside
# it). Fails on any crash, leak or sanitizer report; what the fuzzer
# found is left in the work folder it names.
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
mkdir -p "$work/corpus"
"$seeds" "$work/corpus"

status=0
(cd "$work" && "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -timeout=10 corpus) >"$work/fuzz.log" 2>&1 || status=$?
tail -n 5 "$work/fuzz.log"
if [ "$status" -ne 0 ] ||
  grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|left behind' "$work/fuzz.log"; then
  echo "fuzz: FAILED (status $status); log and crash inputs in $work" >&2
  exit 1
fi
echo "fuzz: no crash in ${seconds}s"
rm -rf "$work"
