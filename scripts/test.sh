#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD"
jobs=$(nproc)
(cd "$KX_BUILD" && ctest --output-on-failure -j "$jobs")
