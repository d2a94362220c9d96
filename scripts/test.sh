#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")

# Every suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (a report fails the run; the planted faults check that the configuration
# catches what it should), built by clang in its own folder, which also
# builds the fuzz targets over the same instrumented libraries; then every
# fuzz target on its corpus for a bounded time.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
CC=clang CXX=clang++ kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_FUZZ=ON -DKX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 --
(cd "$KX_ASAN_BUILD" && LSAN_OPTIONS=suppressions=$KX_ROOT/tests/sanitizer/lsan.supp \
  ctest --output-on-failure -j "$jobs")
KX_FUZZ_BUILD=$KX_ASAN_BUILD "$KX_ROOT/fuzz/run-all" --seconds "${KX_FUZZ_SECONDS:-15}"
