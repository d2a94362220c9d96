#!/usr/bin/env bash
# Every program and tool of the project refuses what it does not
# understand, in its options and in its settings: status 2, a usage line on
# standard error, nothing on standard output, and nothing built, installed
# or made on the way. Asked --help, each answers itself: its usage on
# standard output and status 0, with nothing made. One table of them all.
#
#   bad_options.sh <source folder> [NAME=PATH...]
#
# NAME=PATH gives a built program (soak=build/soak/soak, frame_bench=...);
# a row of a program not given, as when the benchmarks are not built, is
# left out, and the last line says so.
set -u
root=$1
shift
declare -A built
for given in "$@"; do
  [ -n "$given" ] && built[${given%%=*}]=${given#*=}
done
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
# Run from a folder of their own: a tool that takes an option for a folder
# to make would make it here.
mkdir "$scratch/here" "$scratch/empty"
touch "$scratch/not-a-game"
cd "$scratch/here" || exit 1

# A refusal comes at once; a tool that starts its work instead is stopped.
bounded() { timeout 120 "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; }
said() { echo "standard error: $(head -c 300 "$scratch/err"); standard output: $(head -c 300 "$scratch/out")"; }
# made: what a tool wrongly left behind in the folder it ran in.
made() { ls -A "$scratch/here"; }

# ends <status> <paths that must stay absent, comma-separated, or -> <command...>:
# the tool ends so, with its usage on standard error and nothing on
# standard output, or, answering --help (status 0), the other way round;
# and it made nothing, nor any of the scratch build folders.
ends() {
  local want=$1 absent status usage=err quiet=out path
  IFS=, read -r -a absent <<<"$2"
  shift 2
  [ "$want" -eq 0 ] && usage=out quiet=err
  bounded "$@"
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -q '^usage: ' "$scratch/$usage" || [ -s "$scratch/$quiet" ]; then
    fail "$* (status $status; $(said))"
  fi
  # The build folders the scripts are given (command_of), for every row.
  for path in "${absent[@]}" "$scratch/build" "$scratch/build-asan" "$scratch/fuzz-build"; do
    [ "$path" != - ] && [ -e "$path" ] && fail "$*: it made $path"
  done
  [ -z "$(made)" ] || fail "$*: it made $(made) in the folder it ran in"
  rm -rf "${scratch:?}/here/"* "$scratch/here/".[!.]* 2>/dev/null
}

# command_of <program>: sets `cmd` to how it is run; false for a program
# that was not built. The scripts that build run on build folders of the
# scratch folder, which every row checks stay absent.
build=(env KX_BUILD="$scratch/build" KX_ASAN_BUILD="$scratch/build-asan")
command_of() {
  case $1 in
    fuzz/run-all) cmd=(env KX_FUZZ_BUILD="$scratch/fuzz-build" "$root/$1") ;;
    scripts/* | bench/run-all | bench/lisp/run.sh) cmd=("${build[@]}" "$root/$1") ;;
    bench/window.sh | tools/build_*) cmd=("$root/$1") ;;
    *.py) cmd=(/usr/bin/python3 "$root/$1") ;;
    *) [ -n "${built[$1]:-}" ] || return 1
       cmd=("${built[$1]}") ;;
  esac
}

# placed <variable>: {scratch}, {root} and {soak} in it stand for those
# paths.
placed() {
  local -n text=$1
  text=${text//\{scratch\}/$scratch}
  text=${text//\{root\}/$root}
  text=${text//\{soak\}/${built[soak]:-}}
}

# row <status> <absent> [SETTING=value...] <program> [argument...]: an
# argument '' is an empty one; the absent paths and the arguments are
# placed; a program written a|b is run so for each of them.
left_out=()
row() {
  local want=$1 absent=$2 word settings=() args=() program="" one
  shift 2
  placed absent
  for word in "$@"; do
    [ "$word" = "''" ] && word=""
    placed word
    if [ -z "$program" ] && [[ $word =~ ^[A-Z_]+= ]]; then
      settings+=("$word")
    elif [ -z "$program" ]; then
      program=$word
    else
      args+=("$word")
    fi
  done
  for one in ${program//|/ }; do
    if ! command_of "$one"; then
      [[ " ${left_out[*]} " == *" $one "* ]] || left_out+=("$one")
      continue
    fi
    ends "$want" "$absent" env "${settings[@]}" "${cmd[@]}" "${args[@]}"
  done
}

while read -r -a words; do
  [ ${#words[@]} -eq 0 ] || [[ ${words[0]} == \#* ]] || row "${words[@]}"
done <<'TABLE'
# status  must stay absent  [settings] program [arguments]

# fuzz/run-all: an unknown option or target, a bad --seconds or setting,
# leaves no findings folder and configures no build.
2 {root}/fuzz/findings/--bogus        fuzz/run-all --bogus
2 {root}/fuzz/findings/fuzz_nope      fuzz/run-all fuzz_nope
2 {root}/fuzz/findings/fuzz_nope      fuzz/run-all fuzz_vask fuzz_nope
2 {root}/fuzz/findings/--seconds      fuzz/run-all --seconds
2 {root}/fuzz/findings/abc            fuzz/run-all --seconds abc
2 {root}/fuzz/findings/0              fuzz/run-all --seconds 0
2 {root}/fuzz/findings/-5             fuzz/run-all --seconds -5
2 -  fuzz/run-all ''
2 {root}/fuzz/findings/fuzz_png       FUZZ_JOBS=0 fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_JOBS=-2 fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_JOBS=x fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_SHARDS=0 fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_SHARDS=1.5 fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_RUNS=abc fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_RUNS=0 fuzz/run-all --seconds 2 fuzz_png
2 {root}/fuzz/findings/fuzz_png       FUZZ_RUNS=10k fuzz/run-all --seconds 2 fuzz_png
0 -  fuzz/run-all --help

# The test and play commands: an unknown option or a bad setting, before
# any package or build.
2 -  scripts/test.sh --bogus
2 -  scripts/test.sh -x
2 -  scripts/test.sh --gcc --tsan
2 -  scripts/test.sh gcc
2 -  KX_SOAK_MINUTES=0 scripts/test.sh
2 -  KX_SOAK_MINUTES=2m scripts/test.sh
2 -  KX_FUZZ_SECONDS=abc scripts/test.sh
2 -  KX_FUZZ_SECONDS=-30 scripts/test.sh
0 -  scripts/test.sh --help
2 -  scripts/play.sh --bogus
2 -  scripts/play.sh -x
2 -  scripts/play.sh level2
0 -  scripts/play.sh --help

# The benchmarks' scripts: bench/run-all takes no option; bench/window.sh
# the game, an executable file; bench/lisp/run.sh no option, and a whole
# number of runs.
2 -  bench/run-all --bogus
2 -  bench/run-all x
2 -  bench/run-all --help --bogus
0 -  bench/run-all --help
2 -  bench/window.sh
2 -  bench/window.sh ''
2 -  bench/window.sh --bogus
2 -  bench/window.sh {scratch}/not-a-game
2 -  bench/window.sh {scratch}
2 -  bench/window.sh {scratch}/none
2 -  bench/window.sh {soak} {soak}
0 -  bench/window.sh --help
2 -  bench/lisp/run.sh --bogus
2 -  KX_BENCH_RUNS=0 bench/lisp/run.sh
2 -  KX_BENCH_RUNS=many bench/lisp/run.sh
0 -  bench/lisp/run.sh --help

# The content tools build into at most two folders: an option, an empty
# name, a file or a third folder is refused before anything is built.
2 -  tools/build_assets|tools/build_maps --bogus
2 -  tools/build_assets|tools/build_maps -x
2 -  tools/build_assets|tools/build_maps out --bogus
2 -  tools/build_assets|tools/build_maps a b c
2 -  tools/build_assets|tools/build_maps {scratch}/not-a-game
2 -  tools/build_assets|tools/build_maps ''
0 -  tools/build_assets|tools/build_maps --help

# The layering check: a folder it cannot read, or one holding no source,
# checks nothing and passes nothing.
2 -  tools/layering/check_includes.py /nonexistent
2 -  tools/layering/check_includes.py {scratch}/empty
2 -  tools/layering/check_includes.py {scratch}/not-a-game
2 -  tools/layering/check_includes.py --bogus
2 -  tools/layering/check_includes.py {root} {root}
0 -  tools/layering/check_includes.py --help

# The map checks: a check by name, with what it takes; no check at all is
# a slip, and reproducible's folder is never an option, a file or missing.
2 -  tools/maps/check_maps.py
2 -  tools/maps/check_maps.py bogus
2 -  tools/maps/check_maps.py --bogus
2 -  tools/maps/check_maps.py reproducible
2 -  tools/maps/check_maps.py reproducible ''
2 -  tools/maps/check_maps.py reproducible --bogus
2 -  tools/maps/check_maps.py reproducible a b
2 -  tools/maps/check_maps.py reproducible {scratch}/not-a-game
2 -  tools/maps/check_maps.py refusals x
2 -  tools/maps/check_maps.py planted --bogus
2 -  tools/maps/check_maps.py planted-data x
2 -  tools/maps/check_maps.py content a b
2 -  tools/maps/check_maps.py content -x
0 -  tools/maps/check_maps.py --help
0 -  tools/maps/check_maps.py reproducible --help
0 -  tools/maps/check_maps.py content --help
0 -  tools/maps/check_maps.py planted-data -h

# soak: a non-number, a missing value, a malformed --replay, an unknown option.
2 -  soak --minutes abc
2 -  soak --minutes
2 -  soak --minutes 0
2 -  soak --minutes -1
2 -  soak --minutes 2m
2 -  soak --frames
2 -  soak --frames 10x
2 -  soak --frames 0
2 -  soak --frames --seed
2 -  soak --seed -3
2 -  soak --seed 99999999999
2 -  soak --seed
2 -  soak --replay junk
2 -  soak --replay 9
2 -  soak --replay 9:
2 -  soak --replay :5
2 -  soak --replay 9:5:1
2 -  soak --replay -1:5
2 -  soak --replay
2 -  soak --require-screen
2 -  soak --require-screen --frames
2 -  soak --bogus
2 -  soak 5000
2 -  soak --help --frames 10
0 -  soak --help

# The benchmarks: counts that are digits alone within their range, at most
# as many arguments as each takes, and --help answered before any work.
2 -  frame_bench abc
2 -  frame_bench 0
2 -  frame_bench 5e3
2 -  frame_bench 10x
2 -  frame_bench -5
2 -  frame_bench 10 3
2 -  frame_bench 10 0
2 -  frame_bench 10 1 -1
2 -  frame_bench 10 1 many
2 -  frame_bench 10 1 1 1
0 -  frame_bench --help
# A watchdog of fewer than ten steps would leave the recursion none.
2 -  limits_bench 5
2 -  limits_bench 0
2 -  limits_bench 9
2 -  limits_bench -1
2 -  limits_bench 5x
2 -  limits_bench ''
2 -  limits_bench 1000000000
2 -  limits_bench 20000000 1
2 -  limits_bench --help 1
0 -  limits_bench --help
0 -  limits_bench -h
2 -  startup_bench 5
2 -  startup_bench --bogus
2 -  startup_bench --runs
2 -  startup_bench --runs 0
2 -  startup_bench --runs -1
2 -  startup_bench --runs 5x
2 -  startup_bench --runs --help
2 -  startup_bench --runs 1 --bogus
0 -  startup_bench --help
2 -  startup_child x
2 -  startup_child --bogus
2 -  KX_STARTUP_REPORT_FD=x startup_child
2 -  KX_STARTUP_REPORT_FD=0 startup_child
0 -  startup_child --help
2 -  memory_bench 5
2 -  memory_bench --bogus
0 -  memory_bench --help
2 -  share_bench 5
2 -  share_bench --bogus
0 -  share_bench --help
2 -  krell-run
2 -  krell-run ''
2 -  krell-run --bogus
2 -  krell-run a.lisp b.lisp
0 -  krell-run --help
2 -  collector_bench 5x
2 -  collector_bench -1
2 -  collector_bench 0
2 -  collector_bench ''
2 -  collector_bench 250000 --bogus
2 -  collector_bench 20000001
0 -  collector_bench --help
2 -  pace_bench 5x
2 -  pace_bench 9
2 -  pace_bench +20
2 -  pace_bench --bogus
2 -  pace_bench 100 100
0 -  pace_bench --help
2 -  net_bench --clients 0
2 -  net_bench --clients 2001
2 -  net_bench --clients
2 -  net_bench --runs 5x
2 -  net_bench --messages -1
2 -  net_bench bogus
2 -  net_bench -x
2 -  net_bench throughput --help
0 -  net_bench --help
2 -  net_faults -x
2 -  net_faults bogus
2 -  net_faults ''
0 -  net_faults --help
# Google Benchmark's programs take its --benchmark_* options and nothing else.
2 -  entities_bench --bogus
2 -  entities_bench 5
2 -  entities_bench --benchmark_min_time=abc
0 -  entities_bench --help
2 -  vask_bench --bogus
2 -  vask_bench 5
0 -  vask_bench --help
2 -  render_bench --bogus
2 -  render_bench 5
0 -  render_bench --help
2 -  player_bench --bogus
2 -  player_bench 5
0 -  player_bench --help
TABLE

[ ${#left_out[@]} -eq 0 ] || echo "left out, as they were not built: ${left_out[*]}"
checks_done "every bad option and setting refused, every --help answered"
