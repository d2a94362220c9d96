#!/usr/bin/env bash
# Every tool of the project refuses what it does not understand, in its
# options and in its settings: status 2, a usage line on standard error,
# nothing on standard output, and nothing built, installed or made on the
# way. Asked --help, each answers itself: its usage on standard output and
# status 0, with nothing made. One table a tool.
#
#   bad_options.sh <source folder> <soak executable> [frame_bench executable]
set -u
root=$1
soak=$2
frame_bench=${3:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
# Run from a folder of their own: a tool that takes an option for a folder
# to make would make it here.
mkdir "$scratch/here"
cd "$scratch/here" || exit 1

# A refusal comes at once; a tool that starts its work instead is stopped.
bounded() { timeout 120 "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; }
said() { echo "standard error: $(head -c 300 "$scratch/err"); standard output: $(head -c 300 "$scratch/out")"; }
# made: what a tool wrongly left behind in the folder it ran in.
made() { ls -A "$scratch/here"; }

# ends <status> <a path that must stay absent, or ""> <command...>: the
# tool ends so, with its usage on standard error and nothing on standard
# output, or, answering --help (status 0), the other way round; and it
# made nothing.
ends() {
  local want=$1 absent=$2 status usage=err quiet=out
  shift 2
  [ "$want" -eq 0 ] && usage=out quiet=err
  bounded "$@"
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -q '^usage: ' "$scratch/$usage" || [ -s "$scratch/$quiet" ]; then
    fail "$* (status $status; $(said))"
  fi
  [ -n "$absent" ] && [ -e "$absent" ] && fail "$*: it made $absent"
  [ -z "$(made)" ] || fail "$*: it made $(made) in the folder it ran in"
  rm -rf "${scratch:?}/here/"* "$scratch/here/".[!.]* 2>/dev/null
}
# refused <a path that must stay absent, or ""> <command...>
refused() { ends 2 "$@"; }
# answers <command...>: --help, answered by the tool itself.
answers() { ends 0 "" "$@"; }

# fuzz/run-all: an unknown option or target, a bad --seconds or setting,
# leaves no findings folder and configures no build.
fuzz=(env KX_FUZZ_BUILD="$scratch/fuzz-build" "$root/fuzz/run-all")
for args in "--bogus" "fuzz_nope" "fuzz_vask fuzz_nope" "--seconds" "--seconds abc" "--seconds 0" \
            "--seconds -5"; do
  # shellcheck disable=SC2086
  refused "$root/fuzz/findings/${args##* }" "${fuzz[@]}" $args
done
refused "" "${fuzz[@]}" ""
for setting in FUZZ_JOBS=0 FUZZ_JOBS=-2 FUZZ_JOBS=x FUZZ_SHARDS=0 FUZZ_SHARDS=1.5 FUZZ_RUNS=abc \
               FUZZ_RUNS=0 FUZZ_RUNS=10k; do
  refused "$root/fuzz/findings/fuzz_png" env "$setting" "${fuzz[@]}" --seconds 2 fuzz_png
done
answers "${fuzz[@]}" --help
[ -e "$scratch/fuzz-build" ] && fail "fuzz/run-all configured a build"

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
  answers "$frame_bench" --help
fi

# scripts/test.sh and scripts/play.sh: an unknown option or a bad setting,
# before any package or build.
build=(env KX_BUILD="$scratch/build" KX_ASAN_BUILD="$scratch/build-asan")
for args in "--bogus" "-x" "--gcc --tsan" "gcc"; do
  # shellcheck disable=SC2086
  refused "$scratch/build" "${build[@]}" "$root/scripts/test.sh" $args
done
for setting in KX_SOAK_MINUTES=0 KX_SOAK_MINUTES=2m KX_FUZZ_SECONDS=abc KX_FUZZ_SECONDS=-30; do
  refused "$scratch/build-asan" "${build[@]}" "$setting" "$root/scripts/test.sh"
done
for args in "--bogus" "-x" "level2"; do
  # shellcheck disable=SC2086
  refused "$scratch/build" "${build[@]}" "$root/scripts/play.sh" $args
done
answers "${build[@]}" "$root/scripts/test.sh" --help
answers "${build[@]}" "$root/scripts/play.sh" --help

# The benchmarks' scripts: bench/run-all takes no option; bench/window.sh
# the game, an executable file; bench/lisp/run.sh no option, and a whole
# number of runs.
for args in "--bogus" "x" "--help --bogus"; do
  # shellcheck disable=SC2086
  refused "$scratch/build" "${build[@]}" "$root/bench/run-all" $args
done
answers "${build[@]}" "$root/bench/run-all" --help
touch "$scratch/not-a-game"
for args in "" "--bogus" "$scratch/not-a-game" "$scratch" "$scratch/none" "$soak $soak"; do
  # shellcheck disable=SC2086
  refused "" "$root/bench/window.sh" $args
done
answers "$root/bench/window.sh" --help
refused "$scratch/build" "${build[@]}" "$root/bench/lisp/run.sh" --bogus
for setting in KX_BENCH_RUNS=0 KX_BENCH_RUNS=many; do
  refused "$scratch/build" "${build[@]}" "$setting" "$root/bench/lisp/run.sh"
done
answers "${build[@]}" "$root/bench/lisp/run.sh" --help

# The content tools build into at most two folders: an option, an empty
# name, a file or a third folder is refused before anything is built.
for tool in build_assets build_maps; do
  for args in "--bogus" "-x" "out --bogus" "a b c" "$scratch/not-a-game"; do
    # shellcheck disable=SC2086
    refused "" "$root/tools/$tool" $args
  done
  refused "" "$root/tools/$tool" ""
  answers "$root/tools/$tool" --help
done

# The layering check: a folder it cannot read, or one holding no source,
# checks nothing and passes nothing.
mkdir "$scratch/empty"
for args in "/nonexistent" "$scratch/empty" "$scratch/not-a-game" "--bogus" "$root $root"; do
  # shellcheck disable=SC2086
  refused "" /usr/bin/python3 "$root/tools/layering/check_includes.py" $args
done
answers /usr/bin/python3 "$root/tools/layering/check_includes.py" --help

checks_done "every bad option and setting refused, every --help answered"
