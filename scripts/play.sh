#!/usr/bin/env bash
# Builds Kestrix and starts it. The game takes no options, nor does this.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
usage="scripts/play.sh (no options: the game takes none)"
case ${1-} in
  -h | --help) echo "usage: $usage"; exit 0 ;;
esac
[ $# -eq 0 ] || kx_refuse "$usage" "unknown option '$1'"
kx_install_packages
kx_build "$KX_BUILD" -- kestrix
exec "$KX_BUILD/kestrix"
