#!/usr/bin/env bash
# The soak says why: `soak --help` answers with its usage and 0; a session
# that fails is reported with its game's last lines of standard error and
# the replay that repeats it; a soak too short for a second memory sample
# fails, since its growth check would check nothing; and one whose shared
# memory cannot be mapped says so.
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

# Shared memory that cannot be mapped fails the session with its reason:
# the soak neither writes through the failed mapping nor crashes. A stand-in
# for mmap refuses every shared mapping.
cat >"$scratch/nomap.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/mman.h>
void *mmap(void *at, size_t size, int prot, int flags, int fd, off_t offset)
{
  static void *(*real)(void *, size_t, int, int, int, off_t);
  if ((flags & MAP_SHARED) && (flags & MAP_ANONYMOUS)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  if (!real)
    real = (void *(*)(void *, size_t, int, int, int, off_t))dlsym(RTLD_NEXT, "mmap");
  return real(at, size, prot, flags, fd, offset);
}
EOF
if cc -shared -fPIC -o "$scratch/nomap.so" "$scratch/nomap.c" -ldl; then
  out=$(LD_PRELOAD="$scratch/nomap.so" "$soak" --frames 150 --seed 4 2>&1)
  status=$?
  case $out in
    *"FAILED: no pipe or shared memory"*)
      [ "$status" -eq 1 ] || fail "a soak without shared memory ended with status $status" ;;
    *) fail "a soak without shared memory did not say so (status $status): $out" ;;
  esac
else
  fail "the stand-in for mmap did not build"
fi

checks_done "the soak says why"
