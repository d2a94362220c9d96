#!/usr/bin/env bash
# Builds Kestrix and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kx_install_packages
kx_build "$KX_BUILD" -- kestrix
exec "$KX_BUILD/kestrix" "$@"
