#!/usr/bin/env bash
# The two longest driven tests, the whole game and the play-through, on a
# machine N times slower (4 by default): their process, every thread of
# it, is stopped for N-1 parts of each tenth of a second and runs for one.
# Both are bounded in frames, so they pass as on a quiet machine, only
# later; the guard against a hang is far beyond.
#
#   slowed_machine.sh <game_tests executable> [N]
source "$(dirname "$0")/../support/checks.sh"
exe=$1
slowdown=${2:-4}
filter='WholeGame.TitleMenuLevelGameOverTitleCreditsAndBack:PlayThrough.TheGameIsWonByKeysAlone'

"$exe" --gtest_filter="$filter" >"$scratch/log" 2>&1 &
pid=$!
# Never leave it stopped, whatever ends this script.
trap 'kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
run=$(awk -v n="$slowdown" 'BEGIN { printf "%.4f", 0.1 / n }')
stop=$(awk -v n="$slowdown" 'BEGIN { printf "%.4f", 0.1 - 0.1 / n }')
# A wait without a process of its own, so the shares keep to their sizes:
# a read from a pipe that this shell holds open and never writes.
mkfifo "$scratch/never"
exec {never}<>"$scratch/never"
pause() { read -r -t "$1" -u "$never" _; }
started=$SECONDS
while kill -0 "$pid" 2>/dev/null; do
  pause "$run"
  kill -STOP "$pid" 2>/dev/null || break
  pause "$stop"
  kill -CONT "$pid" 2>/dev/null
done
wait "$pid"
status=$?
echo "slowed $slowdown times: $((SECONDS - started)) s"
grep -E '^\[ +(OK|FAILED) +\]|Failure|time ran out|stopped at' "$scratch/log"
[ "$status" -eq 0 ] || fail "status $status slowed $slowdown times: $(tail -n 30 "$scratch/log")"
[ "$(grep -c '^\[       OK \]' "$scratch/log")" -eq 2 ] || fail "both tests did not run and pass"
checks_done "both passed, slowed $slowdown times"
