#!/usr/bin/env bash
# The soak says why: `soak --help` answers with its usage and 0; a session
# that fails is reported with its game's last lines of standard error and
# the replay that repeats it; and a soak too short for a second memory
# sample fails, since its growth check would check nothing.
#
#   soak_reports.sh <source folder> <soak executable>
set -u
src=$1
soak=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

out=$("$soak" --help 2>"$scratch/err")
status=$?
[ "$status" -eq 0 ] && [ "${out#usage: soak }" != "$out" ] && [ ! -s "$scratch/err" ] ||
  fail "soak --help: status $status, output '$out', error '$(cat "$scratch/err")'"

# The soak reads the data beside itself: a copy of it beside a tree whose
# overworld has lost its tile set, so the first level stops the game.
mkdir "$scratch/soak"
cp "$soak" "$scratch/soak/soak"
cp -r "$src/data" "$scratch/soak/data"
rm "$scratch/soak/data/resource_db/tilesets/overworld_tileset.xml"
# Seed 9 follows the winning run, straight into the level.
export ASAN_OPTIONS=detect_leaks=0
out=$("$scratch/soak/soak" --frames 3000 --seed 9 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "the failing soak ended with status $status"
for words in "  FAILED: " " at frame " "(replay: soak --replay 9:" \
             "    standard error: " "the tile set trevok.tilesets.overworld_tileset" \
             "Level data not found: trevok.tilesets.overworld_tileset"; do
  case $out in
    *"$words"*) ;;
    *) fail "the failing session's report lacks '$words': $out" ;;
  esac
done

out=$("$soak" --frames 150 --seed 4 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "a soak without memory samples ended with status $status"
case $out in
  *"soak: FAILED: no session lived to a second memory sample, so the growth check checked nothing"*) ;;
  *) fail "a soak without memory samples did not say so: $out" ;;
esac

checks_done "the soak says why"
