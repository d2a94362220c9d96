#!/usr/bin/env bash
# The test command goes on past a failed phase to the phases that do not
# need it, says in its last lines which phases ran, which failed and which
# it left out, ends non-zero when any failed, and shows a skipped test's
# reason. It runs here over stand-ins for cmake, ninja, ctest, the soak and
# the fuzz targets, so nothing is built.
#
#   test_command.sh <source folder>
set -u
src=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

proj=$scratch/proj
mkdir -p "$proj/scripts" "$proj/fuzz" "$scratch/bin"
cp "$src/scripts/common.sh" "$src/scripts/test.sh" "$proj/scripts/"
export KX_STUB_LOG=$scratch/log KX_BUILD=$proj/build KX_ASAN_BUILD=$proj/build-asan
export PATH=$scratch/bin:$PATH

cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat >"$scratch/bin/cmake" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = -B ] && b=$2; shift; done
mkdir -p "$b" && touch "$b/build.ninja"
STUB
# ninja builds the soak (a stand-in that says it ran), or fails in the
# folders it is told to.
cat >"$scratch/bin/ninja" <<'STUB'
#!/bin/sh
dir=$2
echo "ninja $dir" >>"$KX_STUB_LOG"
case " ${KX_STUB_FAIL_NINJA:-} " in *" $dir "*) exit 1 ;; esac
mkdir -p "$dir/soak"
printf '#!/bin/sh\necho "soak $*" >>"%s"\n' "$KX_STUB_LOG" >"$dir/soak/soak"
chmod +x "$dir/soak/soak"
STUB
# ctest leaves a log holding one skipped test, as gtest writes it, and
# fails as told.
cat >"$scratch/bin/ctest" <<'STUB'
#!/bin/sh
echo "ctest $PWD" >>"$KX_STUB_LOG"
mkdir -p Testing/Temporary
cat >Testing/Temporary/LastTest.log <<'LOG'
3/9 Testing: demo.Pool.Reuse
3/9 Test: demo.Pool.Reuse
Output:
----------------------------------------------------------
[ RUN      ] Pool.Reuse
../tests/demo/PoolTest.cpp:15: Skipped
every block is an allocation of its own here
[  SKIPPED ] Pool.Reuse (0 ms)
<end of output>
Test Pass Reason:
Skip regular expression found in output. Regex=[\[  SKIPPED \]]
4/9 Test: demo.Pool.Grows
Output:
[       OK ] Pool.Grows (0 ms)
<end of output>
Test Passed.
LOG
echo "The following tests did not run:"
echo "	3 - demo.Pool.Reuse (Skipped)"
[ "$PWD" = "${KX_STUB_FAIL_CTEST:-}" ] && exit 8
exit 0
STUB
cat >"$proj/fuzz/run-all" <<'STUB'
#!/bin/sh
echo "fuzz $*" >>"$KX_STUB_LOG"
STUB
chmod +x "$scratch/bin/"* "$proj/fuzz/run-all"

# case <name> <ninja to fail> <ctest folder to fail> <status 0 or not> <ran> <failed> <left out> <soak and fuzz ran: yes/no>
case_() {
  local name=$1 out status
  rm -rf "$proj/build" "$proj/build-asan" "$KX_STUB_LOG"
  out=$(KX_STUB_FAIL_NINJA=$2 KX_STUB_FAIL_CTEST=$3 "$proj/scripts/test.sh" 2>&1)
  status=$?
  { [ "$4" = 0 ] && [ "$status" -eq 0 ]; } || { [ "$4" != 0 ] && [ "$status" -ne 0 ]; } ||
    fail "$name: status $status"
  [ "$(tail -n 3 <<<"$out")" = "test.sh: ran: $5
test.sh: failed: $6
test.sh: left out: $7" ] || fail "$name: its last lines were
$(tail -n 3 <<<"$out")"
  local soaked=no
  grep -q '^soak --minutes 2$' "$KX_STUB_LOG" && grep -q '^fuzz --seconds 30$' "$KX_STUB_LOG" &&
    soaked=yes
  [ "$soaked" = "$8" ] || fail "$name: the soak and the fuzz targets ran: $soaked"
  if grep -q "^ctest " "$KX_STUB_LOG"; then
    grep -qx 'skipped: demo.Pool.Reuse: every block is an allocation of its own here' <<<"$out" ||
      fail "$name: the skipped test's reason was not shown: $out"
    [ "$(grep -c '^skipped: ' <<<"$out")" -eq "$(grep -c '^ctest ' "$KX_STUB_LOG")" ] ||
      fail "$name: a passed test shown as skipped, or a phase's skip not shown: $out"
  fi
}

all="the build; the tests; the optimised build's figures; the fuzz targets and the soak"
case_ "every phase passing" "" "" 0 "$all" "none" "none" yes
case_ "the sanitizer suites failing" "" "$proj/build-asan" 1 "$all" "the tests (status 8)" "none" yes
case_ "the optimised suites failing" "" "$proj/build" 1 "$all" \
  "the optimised build's figures (status 8)" "none" yes
case_ "the sanitizer build failing" "$proj/build-asan" "" 1 \
  "the build; the optimised build's figures" "the build (status 1)" \
  "the tests; the fuzz targets and the soak" no
case_ "both builds failing" "$proj/build-asan $proj/build" "" 1 \
  "the build; the optimised build's figures" "the build (status 1); the optimised build's figures (status 1)" \
  "the tests; the fuzz targets and the soak" no

checks_done "the test command goes on past a failed phase and says what ran, failed and was left out"
