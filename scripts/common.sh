#!/usr/bin/env bash
# Shared by play.sh, test.sh and the benchmarks' and fuzzers' scripts:
# installs the Debian packages the build needs when they are missing, then
# configures and builds incrementally.
set -euo pipefail

KX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# kx_refuse <usage> <what was wrong>: an argument the script does not take
# stops it before anything is installed or built.
kx_refuse() {
  echo "$(basename "$0"): $2" >&2
  echo "usage: $1" >&2
  exit 2
}
KX_BUILD=${KX_BUILD:-$KX_ROOT/build}

KX_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libfreetype-dev libvorbis-dev libogg-dev
  libminizip-dev libxml2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  python3 python3-pil python3-fonttools vorbis-tools sox
  clang libclang-rt-14-dev
)

kx_install_packages() {
  local missing=()
  for p in "${KX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kx_configured_for <build dir>: the source folder the build folder was
# configured for ("" when it was not, or not for this project).
kx_configured_for() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] && grep -qx 'CMAKE_PROJECT_NAME:STATIC=Kestrix' "$cache" || return 0
  sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache"
}

# kx_fresh_build_folder <build dir>: a build folder configured for another
# source folder (the project was copied or moved with it) builds that other
# folder's files and links to its data: it is removed, and said so, so that
# it is built afresh for this one. One that is not this project's is left
# alone, and the script stops.
kx_fresh_build_folder() {
  local dir=$1 for here
  [ -f "$dir/CMakeCache.txt" ] || return 0
  for=$(kx_configured_for "$dir")
  if [ -z "$for" ]; then
    echo "$(basename "$0"): $dir holds a CMake cache of another project; move it away or set KX_BUILD" >&2
    exit 1
  fi
  here=$(cd "$KX_ROOT" && pwd -P)
  [ -d "$for" ] && [ "$(cd "$for" && pwd -P)" = "$here" ] && return 0
  echo "$dir was made for the source folder $for, not for this one ($here): building it afresh"
  rm -rf "$dir"
}

# kx_quietly <who> <command...>: a build step says nothing when it passes,
# and everything it said when it fails, so the compiler's error is seen.
kx_quietly() {
  local who=$1 log status
  shift
  log=$(mktemp)
  # Not as `... || status=$?`, which would stop errexit inside the step.
  set +e
  (set -e; "$@") >"$log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "$who: the build failed (status $status):" >&2
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

# kx_build <build dir> [cmake options...] -- [ninja targets...]
kx_build() {
  local dir=$1; shift
  local opts=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  kx_fresh_build_folder "$dir"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$KX_ROOT" -B "$dir" -G Ninja "${opts[@]}"
  fi
  ninja -C "$dir" "${targets[@]}"
}
