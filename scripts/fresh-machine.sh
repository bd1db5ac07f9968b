#!/usr/bin/env bash
# fresh-machine.sh PRISTINE [WORK] - runs CI (.ci/run) on a fresh Debian
# machine: a copy of PRISTINE (a root made with `debootstrap --variant=minbase
# bookworm`, left untouched) at WORK gets this tree's files, minus build
# output, installs the packages (scripts/deps.sh) and runs `CI=true bash
# .ci/run` as root inside it, without network. Then it builds the Debian
# package there (scripts/package.sh), runs lintian on it
# (scripts/lint-package.sh), installs it with apt on a second
# fresh copy, WORK-install, that gets nothing else, and runs both programs
# from /usr/bin in it (scripts/installed-check.sh), without network. Run
# by hand as root; not part of CI. FUZZ_SECONDS is passed on; CORES=N
# limits the run to N processors. The log is WORK.log; the copies are
# kept for a look afterwards (delete them with rm -rf once nothing is
# mounted in them).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PRISTINE [WORK]" >&2
  exit 64
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: must run as root (chroot and mount)" >&2
  exit 1
fi
pristine=$(readlink -f "$1")
work=${2:-$pristine-run-$(date +%Y%m%d-%H%M%S)}
install=$work-install
log=$work.log
src=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$pristine/bin/bash" ]; then
  echo "$0: $pristine does not look like a Debian root" >&2
  exit 1
fi
if [ -e "$work" ] || [ -e "$install" ]; then
  echo "$0: $work or $install exists already; give a new WORK" >&2
  exit 1
fi

cp -a "$pristine" "$work"

mounted=()
# Processes left running inside the copies (a test's program that
# outlived its test): by their root folder, so nothing outside is touched.
stragglers() {
  local p root
  for p in /proc/[0-9]*; do
    root=$(readlink "$p/root" 2>/dev/null) || continue
    if [ "$root" = "$work" ] || [ "$root" = "$install" ]; then
      echo "${p#/proc/}"
    fi
  done
}
cleanup() {
  local left
  set +e
  left=$(stragglers)
  if [ -n "$left" ]; then
    echo "fresh run: stopping processes left in the copy: $(echo $left)" |
      tee -a "$log" >&2
    kill $left 2>/dev/null || true
    sleep 2
    left=$(stragglers)
    [ -z "$left" ] || kill -9 $left 2>/dev/null || true
  fi
  # Innermost first; a busy mount is detached lazily rather than left.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# mount_system ROOT - what a running Debian has: /proc, /dev, /sys, DNS.
mount_system() {
  mount -t proc proc "$1/proc" && mounted+=("$1/proc")
  mount --bind /dev "$1/dev" && mounted+=("$1/dev")
  mount --bind /dev/pts "$1/dev/pts" && mounted+=("$1/dev/pts")
  mount --bind /sys "$1/sys" && mounted+=("$1/sys")
  cp /etc/resolv.conf "$1/etc/resolv.conf"
}
mount_system "$work"

# Tracked and new files as they stand (a deleted one is left out), without
# ignored build folders.
mkdir -p "$work/root/vestrola"
(cd "$src" && git ls-files -co --exclude-standard -z |
  grep -zv '^build[^/]*/' |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -C "$work/root/vestrola" -xf -

echo "fresh run in $work; log in $log" >&2
: >"$log"
# CORES=N runs on the first N processors only, like a small CI machine
# (nproc inside then says N).
pin=()
if [ -n "${CORES:-}" ]; then
  pin=(taskset -c "0-$((CORES - 1))")
fi
# inside_of ROOT COMMAND [WRAPPER...] - runs the shell COMMAND as root in
# the copy at ROOT, from /root/vestrola where that exists.
inside_of() {
  local root=$1 command=$2
  shift 2
  "${pin[@]}" "$@" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${FUZZ_SECONDS:+FUZZ_SECONDS=$FUZZ_SECONDS} \
    /bin/bash -c "cd /root/vestrola 2>/dev/null || cd /root; $command" \
    </dev/null >>"$log" 2>&1
}
# inside SCRIPT [WRAPPER...] - runs SCRIPT of the tree as root in the copy.
inside() {
  local script=$1
  shift
  inside_of "$work" "nproc && CI=true bash $script" "$@"
}

# The packages first, over the network: the same script .ci/run starts
# with, which then finds nothing missing. The run itself gets a network
# namespace of its own: the host's X servers (in the shared abstract
# socket space) would otherwise answer for the test's Xvfb displays.
start=$(date +%s)
deps_status=0
inside scripts/deps.sh || deps_status=$?
echo "fresh run: packages installed (status $deps_status) in $(($(date +%s) - start))s" |
  tee -a "$log"
ci_status=$deps_status
if [ "$deps_status" -eq 0 ]; then
  start=$(date +%s)
  inside .ci/run unshare --net -- || ci_status=$?
  echo "fresh run: .ci/run exit status $ci_status after $(($(date +%s) - start))s" |
    tee -a "$log"
fi

# The package, on a machine that has nothing else: apt brings what it
# depends on, over the network; its programs then run without one. It is
# tried whatever CI said, once the packages are in; either failing fails
# the run.
status=$deps_status
if [ "$status" -eq 0 ]; then
  start=$(date +%s)
  inside scripts/package.sh || status=$?
  echo "fresh run: package built (status $status) in $(($(date +%s) - start))s" |
    tee -a "$log"
fi
# Judged as Debian would: lintian reports no error and no warning.
if [ "$status" -eq 0 ]; then
  inside_of "$work" 'bash scripts/lint-package.sh build/package/vestrola_*.deb' ||
    status=$?
  echo "fresh run: lintian on the package (status $status)" | tee -a "$log"
fi
if [ "$status" -eq 0 ]; then
  start=$(date +%s)
  cp -a "$pristine" "$install"
  mount_system "$install"
  cp "$work"/root/vestrola/build/package/vestrola_*.deb \
    "$work/root/vestrola/scripts/installed-check.sh" "$install/root/"
  inside_of "$install" 'export DEBIAN_FRONTEND=noninteractive &&
    apt-get update -qq &&
    apt-get install -y -qq --no-install-recommends ./vestrola_*.deb' ||
    status=$?
  echo "fresh run: package installed on $install (status $status) in $(($(date +%s) - start))s" |
    tee -a "$log"
fi
if [ "$status" -eq 0 ]; then
  inside_of "$install" 'bash installed-check.sh' unshare --net -- || status=$?
  echo "fresh run: installed programs checked (status $status)" | tee -a "$log"
fi
tail -n 4 "$log"
[ "$ci_status" -eq 0 ] || exit "$ci_status"
exit "$status"
