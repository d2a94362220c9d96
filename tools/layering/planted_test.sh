#!/usr/bin/env bash
# The layering check catches an upward include: a tree holding one framework
# file that includes a graphics header must fail, naming that line.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/framework" "$tree/lisp"
printf '#include "platform/Object.h"\n#include "gfx/Register.h"\n' > "$tree/framework/Planted.cpp"
printf '#include "platform/media/Display.h"\n' > "$tree/lisp/Planted.h"
out=$(python3 "$here/check_includes.py" "$tree")
status=$?
echo "$out"
[ $status -eq 1 ] || { echo "expected status 1, got $status"; exit 1; }
grep -q '^framework/Planted.cpp:2: framework includes gfx/Register.h (gfx)$' <<<"$out" || exit 1
grep -q '^lisp/Planted.h:1: lisp includes platform/media/Display.h (platform_media)$' <<<"$out" || exit 1
[ "$(grep -c ' includes ' <<<"$out")" -eq 2 ] || { echo "only the two planted lines"; exit 1; }
echo "planted includes caught"
