#!/usr/bin/env bash
# The content check runs as the README writes it, and a data tree it cannot
# read is named in one line with status 1, never a Python traceback: a
# missing folder, a tile map and a zone's entities file cut short, a file
# that is not text.
#
#   content_check.sh <source folder>
set -u
src=$1
check=$src/tools/maps/check_maps.py
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# refused <case> <data folder> <words of its line>
refused() {
  local name=$1 data=$2 words=$3 status
  "$check" content "$data" >"$scratch/out" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status"
  grep -qF -- "$words" "$scratch/out" || fail "$name: no line '$words': $(head -c 600 "$scratch/out")"
  ! grep -q Traceback "$scratch/out" || fail "$name: a traceback: $(head -c 600 "$scratch/out")"
}

[ -x "$check" ] || fail "$check is not executable"
(cd "$src" && tools/maps/check_maps.py content >"$scratch/out" 2>&1) ||
  fail "tools/maps/check_maps.py content: $(tail -c 600 "$scratch/out")"

refused "a missing data folder" "$scratch/none" "$scratch/none: the data folder cannot be read: it is missing"

cp -r "$src/data" "$scratch/data"
head -c 1000 "$src/data/resource_db/tilesets/overworld_map.vm" >"$scratch/data/resource_db/tilesets/overworld_map.vm"
refused "a tile map cut short" "$scratch/data" \
  "$scratch/data/resource_db/tilesets/overworld_map.vm: it ends at byte 1000, inside the 272 x 36 x 3 cells"

cp "$src/data/resource_db/tilesets/overworld_map.vm" "$scratch/data/resource_db/tilesets/"
head -c 700 "$src/data/resource_db/levels/overworld/start_zone.vask" >"$scratch/data/resource_db/levels/overworld/start_zone.vask"
refused "a zone's entities file cut short" "$scratch/data" \
  "$scratch/data/resource_db/levels/overworld/start_zone.vask: it ends inside the group begun at line 18"

# A text of other letters, then a byte no UTF-8 text holds: named by its
# byte, not by its letter.
cp "$src/data/resource_db/levels/overworld/start_zone.vask" "$scratch/data/resource_db/levels/overworld/"
printf '// \xc3\xa9t\xc3\xa9\n\xff\n' >"$scratch/data/resource_db/levels/overworld/start_zone.vask"
refused "a zone's entities file that is not text" "$scratch/data" \
  "$scratch/data/resource_db/levels/overworld/start_zone.vask: it is not text (byte 10 is no UTF-8)"

checks_done "the content check names what it cannot read"
