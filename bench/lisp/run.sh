#!/usr/bin/env bash
# Times the programs in programs/ in Krell (krell-run), TinyScheme and Guile,
# side by side, and prints each time in milliseconds with its ratio to Krell's.
# Every interpreter must give the same result for every program.
#
#   bench/lisp/run.sh            (build dir: $KX_BUILD, default build/)
#
# TinyScheme and Guile come from Debian's packages (tinyscheme, guile-3.0);
# they are installed with apt-get when missing. They serve this comparison
# only. Times are the best of several runs, less the interpreter's start-up
# (the best time of a program that does nothing). Guile runs its interpreter
# (--no-auto-compile), not compiled code.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/common.sh"
usage="bench/lisp/run.sh (no options; KX_BENCH_RUNS=N runs of each program, 3 by default)"
case ${1-} in
  -h | --help) [ $# -eq 1 ] && { echo "usage: $usage"; exit 0; } ;;
esac
[ $# -eq 0 ] || kx_refuse "$usage" "unknown option '$1'"
runs=${KX_BENCH_RUNS:-3}
[[ $runs =~ ^[1-9][0-9]{0,3}$ ]] || kx_refuse "$usage" "KX_BENCH_RUNS must be a whole number above 0, not '$runs'"

install_comparison() {
  local missing=()
  command -v tinyscheme >/dev/null || missing+=(tinyscheme)
  command -v guile >/dev/null || missing+=(guile-3.0)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_comparison
kx_quietly bench/lisp/run.sh kx_build "$KX_BUILD" -- krell-run
krell="$KX_BUILD/bench/lisp/krell-run"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same program text for each interpreter: Krell calls (main); the Scheme
# files first define what the programs use of Krell's dialect.
write_sources() { # name file
  { cat "$2"; echo "(main)"; } >"$work/$1.lisp"
  { cat "$here/programs/scheme-prelude.scm" "$2"; echo "(display (main)) (newline)"; } >"$work/$1.scm"
}

run_one() { # interpreter file -> prints the output; sets elapsed_ns
  local start end
  start=$(date +%s%N)
  case $1 in
    krell) out=$("$krell" "$2") ;;
    tinyscheme) out=$(tinyscheme "$2") ;;
    guile) out=$(GUILE_AUTO_COMPILE=0 guile --no-auto-compile -s "$2") ;;
  esac
  end=$(date +%s%N)
  elapsed_ns=$((end - start))
}

best_of() { # interpreter file -> sets best_ns and result
  best_ns=""
  for _ in $(seq "$runs"); do
    run_one "$1" "$2"
    if [ -z "$best_ns" ] || [ "$elapsed_ns" -lt "$best_ns" ]; then best_ns=$elapsed_ns; fi
  done
  result=$out
}

printf '(define (main) 0)\n' >"$work/startup.src"
write_sources startup "$work/startup.src"
declare -A startup
for interp in krell tinyscheme guile; do
  ext=scm
  [ $interp = krell ] && ext=lisp
  best_of $interp "$work/startup.$ext"
  startup[$interp]=$best_ns
done

ms() { awk -v ns="$1" 'BEGIN { v = ns / 1e6; if (v < 0.1) v = 0.1; printf "%.1f", v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a < 1e5) a = 1e5; if (b < 1e5) b = 1e5; printf "%.2f", b / a }'; }

printf '%-7s %12s %10s %14s %7s %10s %7s\n' program result "krell ms" "tinyscheme ms" ratio "guile ms" ratio
disagree=0
slower=0
for program in fib tak loop lists map; do
  write_sources $program "$here/programs/$program.lisp"
  declare -A net results
  for interp in krell tinyscheme guile; do
    ext=scm
    [ $interp = krell ] && ext=lisp
    best_of $interp "$work/$program.$ext"
    n=$((best_ns - startup[$interp]))
    [ $n -lt 0 ] && n=0
    net[$interp]=$n
    results[$interp]=$result
  done
  mark=""
  if [ "${results[krell]}" != "${results[tinyscheme]}" ] || [ "${results[krell]}" != "${results[guile]}" ]; then
    disagree=1
    mark="  results differ: krell ${results[krell]}, tinyscheme ${results[tinyscheme]}, guile ${results[guile]}"
  fi
  [ "${net[tinyscheme]}" -le "${net[krell]}" ] && slower=1
  printf '%-7s %12s %10s %14s %7s %10s %7s%s\n' $program "${results[krell]}" \
    "$(ms ${net[krell]})" "$(ms ${net[tinyscheme]})" "$(ratio ${net[krell]} ${net[tinyscheme]})x" \
    "$(ms ${net[guile]})" "$(ratio ${net[krell]} ${net[guile]})x" "$mark"
done
printf 'start-up ms: krell %s, tinyscheme %s, guile %s (subtracted)\n' \
  "$(ms ${startup[krell]})" "$(ms ${startup[tinyscheme]})" "$(ms ${startup[guile]})"
[ $slower -eq 0 ] && echo "Krell is faster than TinyScheme on every program." \
  || echo "Krell is NOT faster than TinyScheme on every program."
exit $disagree
