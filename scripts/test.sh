#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")

# Every suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (a report fails the run), built incrementally in its own folder; the
# planted faults check that the configuration catches what it should.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1 --
(cd "$KX_ASAN_BUILD" && ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$KX_ROOT/tests/sanitizer/lsan.supp \
  ctest --output-on-failure -j "$jobs")

# Every fuzz target on its corpus for a bounded time (clang's libFuzzer).
"$KX_ROOT/fuzz/run-all" --seconds "${KX_FUZZ_SECONDS:-20}"
