#!/usr/bin/env bash
# Every tool of the project refuses what it does not understand: status 2,
# a usage line on standard error, nothing on standard output, and nothing
# built, installed or made on the way. One table a tool.
#
#   bad_options.sh <source folder> <soak executable> [frame_bench executable]
set -u
root=$1
soak=$2
frame_bench=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# refused <what is made if it wrongly starts: a path that must stay absent> <command...>
refused() {
  local absent=$1; shift
  local status
  "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  local said="status $status"
  if [ "$status" -ne 2 ] || ! grep -q '^usage: ' "$scratch/err" || [ -s "$scratch/out" ] ||
     { [ -n "$absent" ] && [ -e "$absent" ]; }; then
    echo "FAILED: $* ($said; standard error: $(head -c 300 "$scratch/err"); standard output: $(head -c 300 "$scratch/out"))"
    [ -n "$absent" ] && [ -e "$absent" ] && echo "  and it made $absent"
    failures=$((failures + 1))
  fi
}

# fuzz/run-all: an unknown option or target leaves no findings folder for it.
for args in "--bogus" "fuzz_nope" "fuzz_vask fuzz_nope" "--seconds" "--seconds abc" "--seconds 0" \
            "--seconds -5"; do
  # shellcheck disable=SC2086
  refused "$root/fuzz/findings/${args##* }" env KX_FUZZ_BUILD="$scratch/fuzz-build" \
    "$root/fuzz/run-all" $args
done
refused "" env KX_FUZZ_BUILD="$scratch/fuzz-build" "$root/fuzz/run-all" ""
[ -e "$scratch/fuzz-build" ] && { echo "FAILED: fuzz/run-all configured a build"; failures=$((failures + 1)); }

# soak: a non-number, a missing value, a malformed --replay, an unknown option.
while read -r -a args; do
  refused "" "$soak" "${args[@]}"
done <<'TABLE'
--minutes abc
--minutes
--minutes 0
--minutes -1
--minutes 2m
--frames
--frames 10x
--frames 0
--frames --seed
--seed -3
--seed 99999999999
--seed
--replay junk
--replay 9:
--replay :5
--replay 9:5:1
--replay -1:5
--replay
--require-screen
--require-screen --frames
--bogus
5000
TABLE

# bench/frame: a count that is not digits alone or lies out of its range,
# or one argument too many.
if [ -n "$frame_bench" ]; then
  while read -r -a args; do
    refused "" "$frame_bench" "${args[@]}"
  done <<'TABLE'
abc
0
5e3
10x
-5
10 3
10 0
10 1 -1
10 1 many
10 1 1 1
TABLE
fi

# scripts/test.sh and scripts/play.sh: an unknown option, before any
# package or build.
for args in "--bogus" "-x" "--gcc --tsan" "gcc"; do
  # shellcheck disable=SC2086
  refused "$scratch/build" env KX_BUILD="$scratch/build" "$root/scripts/test.sh" $args
done
for args in "--bogus" "-x" "level2"; do
  # shellcheck disable=SC2086
  refused "$scratch/build" env KX_BUILD="$scratch/build" "$root/scripts/play.sh" $args
done

[ "$failures" -eq 0 ] && echo "every bad option refused"
[ "$failures" -eq 0 ]
