#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Needs root (or sudo) only when it installs.
set -euo pipefail

PACKAGES=(
  cmake make g++ pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libfontconfig1-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3 python3-pil
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
