#!/usr/bin/env bash
# Builds everything and runs every test: one build by clang, unoptimised,
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ (a
# report fails the run; the planted faults check that the configuration
# catches what it should), which also builds the fuzz targets over the same
# instrumented libraries; every suite there; then, in the player's build
# (build/: g++, optimised, as play.sh makes it), only the suites whose
# figures differ between the two builds - the interpreter's limits, the
# scripts' share of a frame and the watchdog, the planted faults, the
# play-through - so that both sets of figures are checked each time; then
# each fuzz target for 30 seconds beside a 2-minute soak. Building all of
# build/ as well would not fit CI's time on two cores.
#
#   --gcc   the ordinary build in build/ (g++, optimised, as play.sh builds
#           it) and every suite there, without sanitizers
#   --tsan  the suites that run code on more than one thread under
#           ThreadSanitizer in build-tsan/
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
usage="scripts/test.sh [--gcc | --tsan]"
case $# in
  0) ;;
  1) case $1 in
       --gcc | --tsan) ;;
       -h | --help) echo "usage: $usage"; exit 0 ;;
       *) kx_refuse "$usage" "unknown option '$1'" ;;
     esac ;;
  *) kx_refuse "$usage" "one option at most, not $#" ;;
esac
kx_install_packages

# The suites whose code runs on more than one thread: the audio mixer's,
# the level loader's, textures freed from the loader, the network's.
if [ "${1:-}" = "--tsan" ]; then
  tsan_build=${KX_TSAN_BUILD:-$KX_ROOT/build-tsan}
  tsan_suites=(platform gfx content net game)
  CC=clang CXX=clang++ kx_build "$tsan_build" -DKX_TSAN=ON -DKX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 -- "${tsan_suites[@]/%/_tests}"
  (cd "$tsan_build" && TSAN_OPTIONS="halt_on_error=1 suppressions=$KX_ROOT/tests/sanitizer/tsan.supp" \
    ctest --output-on-failure -j "$(nproc)" -R "^($(IFS='|'; echo "${tsan_suites[*]}"))\\.")
  exit 0
fi

jobs=$(nproc)
if [ "${1:-}" = "--gcc" ]; then
  kx_build "$KX_BUILD"
  (cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")
  exit 0
fi

started=$SECONDS
phase() { echo "== $1 ($((SECONDS - started)) s in)"; }
# Unoptimised: clang compiles it in half the time, and the suites still
# run in a few minutes.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
phase "the build"
CC=clang CXX=clang++ kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELEASE=-O0 -DCMAKE_C_FLAGS_RELEASE=-O0
phase "the tests"
(cd "$KX_ASAN_BUILD" && LSAN_OPTIONS=suppressions=$KX_ROOT/tests/sanitizer/lsan.supp \
  ctest --output-on-failure -j "$jobs")

# Their limits and tables are scaled to the build (KX_ADDRESS_SANITIZER),
# so the figures a player's game runs with are checked here.
phase "the optimised build's figures"
optimised_suites='^(lisp\.LimitTest\.|scripting\.ScriptEngine\.|game\.[^.]*PlantedFaults\.|game\.PlayThrough\.)'
CC=gcc CXX=g++ kx_build "$KX_BUILD" -- lisp_tests scripting_tests game_tests
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs" -R "$optimised_suites")

# The soak (random play for minutes) runs beside the fuzz targets: both
# are bounded in time, not in work, so together they take the longer's time.
phase "the fuzz targets and the soak"
soak_log=$(mktemp)
# Freed memory waits in the address sanitizer's quarantine (256 MB by
# default) before it is used again, so the resident size would grow by it
# in a long session: a small quarantine lets the growth check see the
# game's own memory.
ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8 "$KX_ASAN_BUILD/soak/soak" --minutes "${KX_SOAK_MINUTES:-2}" \
  >"$soak_log" 2>&1 &
soak_pid=$!
fuzz_status=0
KX_FUZZ_BUILD=$KX_ASAN_BUILD "$KX_ROOT/fuzz/run-all" --seconds "${KX_FUZZ_SECONDS:-30}" || fuzz_status=$?
soak_status=0
wait "$soak_pid" || soak_status=$?
grep -E '^soak:|FAILED|standard error:|growth' "$soak_log" || true
rm -f "$soak_log"
phase "done"
[ "$fuzz_status" -eq 0 ] && [ "$soak_status" -eq 0 ]
