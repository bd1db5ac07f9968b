# Fetches Debian source packages' upstream tarballs into a folder, through
# a private apt state, so that the system's apt is left as it is. The
# deb-src entries are made at run time from this machine's apt
# configuration. Sourced by the library builds (scripts/web/libs.sh,
# scripts/windows/libs.sh).
#
#   debsrc_options DEFAULT ARGS...  a build's [--fetch-only] [DEPS]: sets
#                              fetch_only, DEPS (DEFAULT), PREFIX, JOBS
#   debsrc_fetch DEPS PKG...   downloads what is missing into DEPS/src
#   debsrc_tarball DEPS PKG    prints PKG's tarball, or nothing
#   debsrc_unpack DEPS PKG     unpacks PKG afresh; prints its folder

debsrc_options() {
  local default=$1
  shift
  fetch_only=0
  if [ "${1:-}" = --fetch-only ]; then
    fetch_only=1
    shift
  fi
  DEPS=$(realpath -m "${1:-$default}")
  PREFIX=$DEPS/prefix
  JOBS=${JOBS:-8}
}

# debsrc_tarball DEPS PKG - the upstream tarball of PKG already downloaded.
debsrc_tarball() {
  ls "$1/src/${2}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' |
    grep -v -- '-ft2' | head -n1
}

debsrc_fetch() {
  local deps p have_all=1
  deps=$(realpath -m "$1")
  shift
  for p in "$@"; do [ -n "$(debsrc_tarball "$deps" "$p")" ] || have_all=0; done
  [ "$have_all" -eq 0 ] || return 0
  mkdir -p "$deps"/apt/{etc,lists/partial,cache/archives/partial} "$deps/src"
  # deb-src entries: every deb entry of the machine's sources, as deb-src.
  : >"$deps/apt/etc/src.sources"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$f" >>"$deps/apt/etc/src.sources"
    echo >>"$deps/apt/etc/src.sources"
  done
  : >"$deps/apt/etc/src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$deps/apt/etc/src.list"
  done
  local apt=(apt-get -q -o Dir::Etc::SourceList="$deps/apt/etc/src.list"
    -o Dir::Etc::SourceParts="$deps/apt/etc"
    -o Dir::State::Lists="$deps/apt/lists"
    -o Dir::Cache="$deps/apt/cache" -o Debug::NoLocking=1)
  # Root's downloads stay root's: the private folders are not _apt's.
  [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
  "${apt[@]}" update -qq
  # Only the upstream tarballs are used: the builds need none of Debian's
  # packaging, and a security update's .dsc is not always on every mirror.
  for p in "$@"; do
    [ -z "$(debsrc_tarball "$deps" "$p")" ] || continue
    (cd "$deps/src" && "${apt[@]}" source --download-only "$p" >&2 || true)
    [ -n "$(debsrc_tarball "$deps" "$p")" ] || {
      echo "no source for $p" >&2
      return 1
    }
  done
}

debsrc_unpack() {
  local dir=$1/src/$2
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$(debsrc_tarball "$1" "$2")" -C "$dir" --strip-components=1
  echo "$dir"
}

# debsrc_quiet LOG COMMAND... - runs COMMAND into LOG; shows its end on
# failure.
debsrc_quiet() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 30 "$log" >&2; return 1; }
}
