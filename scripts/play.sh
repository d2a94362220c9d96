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
# The game looks for its data beside itself and, without it, says how to
# start it; said here instead, where the advice fits the command just run.
components=data/content_db/components.vask
if [ ! -r "$KX_BUILD/$components" ]; then
  if [ ! -r "$KX_ROOT/$components" ]; then
    echo "play.sh: this project's $components is missing or cannot be read: restore the data/ folder (git checkout -- data) and run ./scripts/play.sh again" >&2
  else
    echo "play.sh: $KX_BUILD/data does not lead to this project's data/ folder: remove $KX_BUILD and run ./scripts/play.sh again" >&2
  fi
  exit 1
fi
exec "$KX_BUILD/kestrix"
