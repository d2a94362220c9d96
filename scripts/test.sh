#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")

# The suites that read outside input (peers' frames, scripts, content files,
# pictures, archives, tile sets) again under AddressSanitizer and
# UndefinedBehaviorSanitizer, built incrementally in their own folder.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
asan_suites=(net lisp content platform gfx)
kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1 -- \
  "${asan_suites[@]/%/_tests}"
(cd "$KX_ASAN_BUILD" && ctest --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${asan_suites[*]}"))\.")
