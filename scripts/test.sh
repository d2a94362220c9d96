#!/usr/bin/env bash
# Builds everything and runs every test: one build by clang, unoptimised,
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ (a
# report fails the run; the planted faults check that the configuration
# catches what it should), which also builds the fuzz targets over the same
# instrumented libraries; every suite there; then, in the player's build
# (build/: g++, optimised, as play.sh makes it), only the suites whose
# figures differ between the two builds - the interpreter's limits, the
# scripts' share of a frame and the watchdog, the planted faults, the
# play-through - so that both sets of figures are checked each time, and
# the whole game and the play-through on a machine four times slower; then
# each fuzz target for 30 seconds beside a 2-minute soak. Building all of
# build/ as well would not fit CI's time on two cores.
#
# A phase that fails does not stop the run: the phases that do not need it
# still run (the optimised build's figures need nothing of build-asan/),
# and the last lines say which ran, which failed and which were left out;
# the status is 1 when any failed. A skipped test's reason is printed after
# its phase's results.
#
#   --gcc   the ordinary build in build/ (g++, optimised, as play.sh builds
#           it) and every suite there, without sanitizers
#   --tsan  the suites that run code on more than one thread under
#           ThreadSanitizer in build-tsan/
#   KX_SOAK_MINUTES, KX_FUZZ_SECONDS  the soak's minutes (2) and each fuzz
#           target's seconds (30), whole numbers above 0
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
usage="scripts/test.sh [--gcc | --tsan]  (settings: KX_SOAK_MINUTES=M, KX_FUZZ_SECONDS=S)"
case $# in
  0) ;;
  1) case $1 in
       --gcc | --tsan) ;;
       -h | --help) echo "usage: $usage"; exit 0 ;;
       *) kx_refuse "$usage" "unknown option '$1'" ;;
     esac ;;
  *) kx_refuse "$usage" "one option at most, not $#" ;;
esac
# The settings are checked before anything is installed or built, not an
# hour later where they are used.
soak_minutes=${KX_SOAK_MINUTES:-2}
fuzz_seconds=${KX_FUZZ_SECONDS:-30}
[[ $soak_minutes =~ ^[1-9][0-9]{0,4}$ ]] ||
  kx_refuse "$usage" "KX_SOAK_MINUTES must be a whole number of minutes above 0, not '$soak_minutes'"
[[ $fuzz_seconds =~ ^[1-9][0-9]{0,5}$ ]] ||
  kx_refuse "$usage" "KX_FUZZ_SECONDS must be a whole number of seconds above 0, not '$fuzz_seconds'"
kx_install_packages
jobs=$(nproc)

# ctest says only "(Skipped)"; the reason is in the test's output in its log.
skip_reasons() {
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; grab = 0; next }
       /: Skipped$/ { grab = 1; reason = ""; next }
       grab && /^\[  SKIPPED \]/ { grab = 0; next }
       grab && NF { reason = reason (reason == "" ? "" : " ") $0; next }
       /^Skip regular expression found/ {
         print "skipped: " name ": " (reason == "" ? "(no reason given)" : reason) }' \
    "$1/Testing/Temporary/LastTest.log" 2>/dev/null || true
}
# run_ctest <build dir> [ctest options...]
run_ctest() {
  local dir=$1 status=0
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
  skip_reasons "$dir"
  return "$status"
}

# The suites whose code runs on more than one thread: the audio mixer's,
# the level loader's, textures freed from the loader, the network's.
if [ "${1:-}" = "--tsan" ]; then
  tsan_build=${KX_TSAN_BUILD:-$KX_ROOT/build-tsan}
  tsan_suites=(platform gfx content net game)
  CC=clang CXX=clang++ kx_build "$tsan_build" -DKX_TSAN=ON -DKX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 -- "${tsan_suites[@]/%/_tests}"
  TSAN_OPTIONS="halt_on_error=1 suppressions=$KX_ROOT/tests/sanitizer/tsan.supp" \
    run_ctest "$tsan_build" -R "^($(IFS='|'; echo "${tsan_suites[*]}"))\\."
  exit 0
fi

if [ "${1:-}" = "--gcc" ]; then
  kx_build "$KX_BUILD"
  run_ctest "$KX_BUILD"
  exit 0
fi

started=$SECONDS
phase() { echo "== $1 ($((SECONDS - started)) s in)"; }
ran=() failed=() left_out=()
# run_phase <name> <command...>: a phase that fails is recorded and the
# run goes on to the phases that do not need it. Its own commands stop at
# their first failure (errexit holds in the subshell).
run_phase() {
  local name=$1 status
  shift
  phase "$name"
  set +e
  (set -e; "$@")
  status=$?
  set -e
  ran+=("$name")
  [ "$status" -eq 0 ] || failed+=("$name (status $status)")
  return 0
}
# needs <phase>: whether the phase ran and passed.
needs() {
  local r f
  for f in "${failed[@]}"; do [[ $f == "$1 ("* ]] && return 1; done
  for r in "${ran[@]}"; do [ "$r" = "$1" ] && return 0; done
  return 1
}
leave_out() {
  phase "$1: left out, as $2 failed"
  left_out+=("$1")
}

# Unoptimised: clang compiles it in half the time, and the suites still
# run in a few minutes.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
asan_build() {
  CC=clang CXX=clang++ kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELEASE=-O0 -DCMAKE_C_FLAGS_RELEASE=-O0
}
asan_tests() {
  LSAN_OPTIONS=suppressions=$KX_ROOT/tests/sanitizer/lsan.supp run_ctest "$KX_ASAN_BUILD"
}

# Their limits and tables are scaled to the build (KX_ADDRESS_SANITIZER),
# so the figures a player's game runs with are checked here; and the two
# longest driven tests once more on a machine four times slower. The
# server's tests at a real descriptor limit run here too: the sanitizers
# need descriptors of their own there.
optimised_figures() {
  local suites='^(lisp\.LimitTest\.|scripting\.ScriptEngine\.|game\.[^.]*PlantedFaults\.|game\.PlayThrough\.|game\.SlowedMachine$|net\.Peers\.AtTheDescriptorLimit)'
  CC=gcc CXX=g++ kx_build "$KX_BUILD" -- lisp_tests scripting_tests game_tests net_tests
  run_ctest "$KX_BUILD" -R "$suites"
}

# The soak (random play for minutes) runs beside the fuzz targets: both
# are bounded in time, not in work, so together they take the longer's time.
fuzz_and_soak() {
  local soak_log soak_pid fuzz_status=0 soak_status=0
  soak_log=$(mktemp)
  # Freed memory waits in the address sanitizer's quarantine (256 MB by
  # default) before it is used again, so the resident size would grow by it
  # in a long session: a small quarantine lets the growth check see the
  # game's own memory.
  ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8 "$KX_ASAN_BUILD/soak/soak" --minutes "$soak_minutes" \
    >"$soak_log" 2>&1 &
  soak_pid=$!
  KX_FUZZ_BUILD=$KX_ASAN_BUILD "$KX_ROOT/fuzz/run-all" --seconds "$fuzz_seconds" || fuzz_status=$?
  wait "$soak_pid" || soak_status=$?
  grep -E '^soak:|FAILED|standard error:|growth' "$soak_log" || true
  rm -f "$soak_log"
  [ "$fuzz_status" -eq 0 ] || echo "the fuzz targets failed (status $fuzz_status)"
  [ "$soak_status" -eq 0 ] || echo "the soak failed (status $soak_status)"
  [ "$fuzz_status" -eq 0 ] && [ "$soak_status" -eq 0 ]
}

run_phase "the build" asan_build
if needs "the build"; then run_phase "the tests" asan_tests; else leave_out "the tests" "the build"; fi
run_phase "the optimised build's figures" optimised_figures
if needs "the build"; then
  run_phase "the fuzz targets and the soak" fuzz_and_soak
else
  leave_out "the fuzz targets and the soak" "the build"
fi
phase "done"
list() { if [ $# -eq 0 ]; then echo "none"; else local IFS=';'; echo "$*" | sed 's/;/; /g'; fi; }
echo "test.sh: ran: $(list "${ran[@]}")"
echo "test.sh: failed: $(list "${failed[@]}")"
echo "test.sh: left out: $(list "${left_out[@]}")"
[ ${#failed[@]} -eq 0 ]
