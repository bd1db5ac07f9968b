#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Needs root (or sudo) only when it installs.
set -euo pipefail

# Without recommended packages: Xvfb's keyboard data (xkb-data,
# x11-xkb-utils) and fontconfig's configuration come in as dependencies.
# ImageMagick's import reads the SDL display's window back in its test;
# the format test lists the tracked sources with git. lintian judges the
# package, appstreamcli its metadata, man and groff the manual pages. The
# web page is built with emscripten (gperf for fontconfig's sources) and
# tested in headless Chromium through Selenium; brotli precompresses its
# files. The Windows build is made with mingw-w64, packed with zip and
# NSIS, and tested under Wine.
PACKAGES=(
  cmake make git g++ pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libfontconfig1-dev libpng-dev fonts-liberation
  fonts-wine fonts-droid-fallback
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick python3 python3-pil
  desktop-file-utils
  libx11-dev x11-utils openbox wmctrl
  graphicsmagick
  lintian appstream man-db groff-base
  emscripten gperf xz-utils brotli chromium chromium-driver python3-selenium
  iproute2
  mingw-w64 wine wine64 nsis zip
)

# The sources of the web page's and the Windows build's libraries (Debian
# source packages), while the network is there; built later by
# scripts/web.sh and scripts/windows.sh.
fetch_web_sources() {
  [ "$(id -u)" -eq 0 ] || [ -w "$(dirname "$0")/.." ] || return 0
  bash "$(dirname "$0")/web/libs.sh" --fetch-only
  bash "$(dirname "$0")/windows/libs.sh" --fetch-only
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  fetch_web_sources
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing and installing them needs root:" \
      "${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
# Through env: sudo does not pass the caller's environment on.
APT=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${APT[@]}" update -qq
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fetch_web_sources
