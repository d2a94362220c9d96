#!/usr/bin/env bash
# The checks the game makes before its window opens: started where there is
# no game data, or with no display to show it on, it stops at once with one
# line saying why and status 1. A case that opened the game would run on
# until the time-out.
#
#   start_checks.sh <kestrix executable>
set -u
kestrix=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# stops <case> <folder holding the executable> <fragment of the line> [env settings...]
stops() {
  local name=$1 dir=$2 fragment=$3; shift 3
  local status
  (cd / && env "$@" timeout 30 "$dir/kestrix" >"$scratch/out" 2>"$scratch/err" </dev/null)
  status=$?
  local lines
  lines=$(wc -l <"$scratch/err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$fragment" "$scratch/err"; then
    echo "FAILED: $name: status $status, $lines line(s) on standard error: $(head -c 400 "$scratch/err")"
    failures=$((failures + 1))
  fi
}

# The executable alone, in folders whose data/ is missing or holds no
# components file that can be read. A display is asked for so that only
# the data can stop it.
headless=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
alone() {
  mkdir -p "$scratch/$1"
  # A hard link runs from its own folder as a copy does, without the copy.
  ln "$kestrix" "$scratch/$1/kestrix" 2>/dev/null || cp "$kestrix" "$scratch/$1/kestrix"
  echo "$scratch/$1"
}
dir=$(alone no_data)
stops "no data/" "$dir" "found no game data in $dir (its data/content_db/components.vask: it is missing): start the game with ./scripts/play.sh" "${headless[@]}"
dir=$(alone data_a_file)
echo "not a folder" >"$dir/data"
stops "data/ a file" "$dir" "(its data/content_db/components.vask: it cannot be read (Not a directory))" "${headless[@]}"
dir=$(alone no_content)
mkdir -p "$dir/data/resource_db"
stops "data/ without its content" "$dir" "found no game data in $dir" "${headless[@]}"
dir=$(alone empty_components)
mkdir -p "$dir/data/content_db"
: >"$dir/data/content_db/components.vask"
stops "an empty components file" "$dir" "components.vask: it is empty)" "${headless[@]}"

# No display: none named, or one that does not open; no video driver asked for.
bin=$(dirname "$kestrix")
stops "no DISPLAY" "$bin" "no display: set DISPLAY or run under Xvfb" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy
stops "a DISPLAY with nothing there" "$bin" "no display: set DISPLAY or run under Xvfb" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4077 SDL_AUDIODRIVER=dummy

[ "$failures" -eq 0 ] && echo "every start check stopped the game before its window"
[ "$failures" -eq 0 ]
