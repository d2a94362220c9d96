#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")

# The networking tests again under AddressSanitizer: they parse what peers
# send. Only that suite is built there, incrementally.
KX_ASAN_BUILD=${KX_ASAN_BUILD:-$KX_ROOT/build-asan}
kx_build "$KX_ASAN_BUILD" -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE=-O1 -- net_tests
(cd "$KX_ASAN_BUILD" && ctest --output-on-failure -j "$jobs" -R '^net\.')
