#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")

# Under AddressSanitizer and UndefinedBehaviorSanitizer (a report fails the
# run; the planted faults check that the configuration catches what it
# should), built by clang in its own folder, which also builds the fuzz
# targets over the same instrumented libraries: the suites that read
# outside input (peers' frames, scripts, content files, pictures, archives,
# tile sets) and the framework below them, then every fuzz target on its
# corpus for a bounded time. `--all-sanitized` runs every suite there, the
# game's too (about twice as long; CI keeps within its time).
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
asan_suites=(net lisp content platform gfx framework entities)
asan_targets=("${asan_suites[@]/%/_tests}" planted_use_after_free planted_signed_overflow fuzz_targets)
[ "${1:-}" = "--all-sanitized" ] && asan_targets=() # every target
CC=clang CXX=clang++ kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_FUZZ=ON -DKX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 -- "${asan_targets[@]}"
asan_filter="^($(IFS='|'; echo "${asan_suites[*]}")|sanitizer)\\."
[ "${1:-}" = "--all-sanitized" ] && asan_filter="."
(cd "$KX_ASAN_BUILD" && LSAN_OPTIONS=suppressions=$KX_ROOT/tests/sanitizer/lsan.supp \
  ctest --output-on-failure -j "$jobs" -R "$asan_filter")
KX_FUZZ_BUILD=$KX_ASAN_BUILD "$KX_ROOT/fuzz/run-all" --seconds "${KX_FUZZ_SECONDS:-15}"
