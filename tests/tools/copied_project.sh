#!/usr/bin/env bash
# A copied or moved project plays its own files: the build's links to the
# data tree are relative, so a copy of the project with its build folder
# reaches the copy's data (the copied game says it found no data when the
# copy has none, instead of playing the original's), and the scripts notice
# a build folder configured for another source folder and build it afresh,
# saying so. The scripts run here over stand-ins for cmake and ninja, so no
# second build is made.
#
#   copied_project.sh <source folder> <build folder> <kestrix executable>
set -u
src=$(cd "$1" && pwd -P)
bin=$(cd "$2" && pwd -P)
game=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# --- The data links --------------------------------------------------------------

links=$(find "$bin" -maxdepth 3 -name data -type l)
[ -n "$links" ] || fail "no data link in $bin"
for link in $links; do
  target=$(readlink "$link")
  case $target in
    /*) fail "$link leads to $target, an absolute path that a copy would keep" ;;
  esac
  [ "$(cd "$link" && pwd -P)" = "$src/data" ] || fail "$link does not lead to $src/data"
done

case $bin/ in
  "$src"/*)
    # The copy: the build folder's place in the project, its link and its
    # game, and a data tree of the copy's own.
    rel=${bin#"$src"/}
    copy=$scratch/copy
    mkdir -p "$copy/$rel" "$copy/data/content_db"
    cp -P "$bin/data" "$copy/$rel/data"
    cp "$game" "$copy/$rel/kestrix"
    cp "$src/data/content_db/components.vask" "$copy/data/content_db/"
    # Without a display the game stops once its data is found, or before,
    # saying where it looked.
    out=$(cd / && env -u DISPLAY -u SDL_VIDEODRIVER "$copy/$rel/kestrix" 2>&1)
    case $out in
      *"no display"*) ;;
      *) fail "the copied game did not find the copy's data: $out" ;;
    esac
    rm "$copy/data/content_db/components.vask"
    out=$(cd / && env -u DISPLAY -u SDL_VIDEODRIVER "$copy/$rel/kestrix" 2>&1)
    case $out in
      *"found no game data in $copy/$rel "*) ;;
      *) fail "the copied game, its copy's data gone, did not say so: $out" ;;
    esac
    ;;
  *) echo "the build folder is outside the source folder: its copy is not tried" ;;
esac

# --- The scripts -----------------------------------------------------------------

# A project of the two scripts and a components file, with a build folder
# configured for another source folder.
proj=$scratch/proj
mkdir -p "$proj/scripts" "$proj/data/content_db" "$proj/build" "$scratch/bin"
cp "$src/scripts/common.sh" "$src/scripts/play.sh" "$proj/scripts/"
cp "$src/data/content_db/components.vask" "$proj/data/content_db/"
printf 'CMAKE_PROJECT_NAME:STATIC=Kestrix\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' /gone/kestrix \
  >"$proj/build/CMakeCache.txt"
touch "$proj/build/build.ninja" "$proj/build/left_from_before"

# Stand-ins: every package installed; cmake configures (a cache naming its
# source folder, and the relative data link), ninja "builds" a game that
# says where it runs from.
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat >"$scratch/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$KX_STUB_LOG"
while [ $# -gt 0 ]; do
  case $1 in -S) s=$2; shift ;; -B) b=$2; shift ;; esac
  shift
done
mkdir -p "$b"
printf 'CMAKE_PROJECT_NAME:STATIC=Kestrix\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$s" >"$b/CMakeCache.txt"
touch "$b/build.ninja"
ln -sfn ../data "$b/data"
STUB
cat >"$scratch/bin/ninja" <<'STUB'
#!/bin/sh
echo "ninja $*" >>"$KX_STUB_LOG"
printf '#!/bin/sh\necho "played from $(cd "$(dirname "$0")" && pwd -P)"\n' >"$2/kestrix"
chmod +x "$2/kestrix"
STUB
chmod +x "$scratch/bin/"*
export KX_STUB_LOG=$scratch/stub.log
export PATH=$scratch/bin:$PATH
here=$(cd "$proj" && pwd -P)

out=$("$proj/scripts/play.sh" 2>&1)
case $out in
  *"$proj/build was made for the source folder /gone/kestrix, not for this one ($here): building it afresh"*) ;;
  *) fail "play.sh did not say it builds afresh: $out" ;;
esac
[ -e "$proj/build/left_from_before" ] && fail "the old build folder was kept"
grep -q "^cmake -S $proj -B $proj/build" "$KX_STUB_LOG" || fail "not configured for $proj: $(cat "$KX_STUB_LOG")"
case $out in
  *"played from $here/build"*) ;;
  *) fail "the game was not started from $here/build: $out" ;;
esac

# Made for this folder, it is built on as it is.
: >"$KX_STUB_LOG"
out=$("$proj/scripts/play.sh" 2>&1)
case $out in *afresh*) fail "a build folder of this project was built afresh: $out" ;; esac
grep -q '^cmake' "$KX_STUB_LOG" && fail "a build folder of this project was configured again"

# Its data link gone wrong, play.sh says what to do rather than start a
# game that would say to run play.sh.
rm "$proj/build/data"
ln -s /gone/data "$proj/build/data"
out=$("$proj/scripts/play.sh" 2>&1)
status=$?
case $out in
  *"does not lead to this project's data/ folder: remove $proj/build and run ./scripts/play.sh again"*) ;;
  *) fail "play.sh with a wrong data link: $out" ;;
esac
[ "$status" -eq 1 ] || fail "play.sh with a wrong data link ended with status $status"

# Another project's build folder is left alone.
rm -rf "$proj/build"
mkdir -p "$proj/build"
printf 'CMAKE_PROJECT_NAME:STATIC=Other\nCMAKE_HOME_DIRECTORY:INTERNAL=/other\n' >"$proj/build/CMakeCache.txt"
out=$("$proj/scripts/play.sh" 2>&1)
status=$?
[ "$status" -eq 1 ] && [ -f "$proj/build/CMakeCache.txt" ] ||
  fail "another project's build folder (status $status): $out"

checks_done "a copied project plays its own files"
