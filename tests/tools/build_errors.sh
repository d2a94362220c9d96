#!/usr/bin/env bash
# A build that fails inside fuzz/run-all or bench/lisp/run.sh shows what
# the build said, the compiler's error among it, on standard error, and the
# script ends with a status that is not 0; a build that passes says nothing.
# Both run from a copy of the project over stand-ins for ninja, the fuzz
# target, krell-run and the interpreters run.sh compares: nothing is built.
#
#   build_errors.sh <source folder>
set -u
src=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

proj=$scratch/proj
build=$scratch/build
mkdir -p "$proj/scripts" "$proj/fuzz" "$proj/bench" "$scratch/bin" "$build/fuzz" "$build/bench/lisp"
cp "$src/scripts/common.sh" "$proj/scripts/"
cp "$src/fuzz/run-all" "$proj/fuzz/"
cp -r "$src/bench/lisp" "$proj/bench/"
touch "$build/build.ninja"
export PATH=$scratch/bin:$PATH KX_BUILD=$build KX_FUZZ_BUILD=$build

# ninja fails as it does when a compiler does, when told to, with the
# compiler's error on its standard output; else it says what it linked.
cat >"$scratch/bin/ninja" <<'STUB'
#!/bin/sh
if [ -n "${KX_STUB_FAIL:-}" ]; then
  echo "FAILED: bench/lisp/CMakeFiles/planted.cpp.o"
  echo "planted.cpp:3:1: error: expected ';' after top level declarator"
  exit 1
fi
echo "[1/1] Linking CXX executable planted"
STUB
# The fuzz target says no coverage, as one that dies on its first input:
# the summary still comes.
cat >"$build/fuzz/fuzz_png" <<'STUB'
#!/bin/sh
echo "stat::number_of_executed_units: 1"
STUB
for interpreter in "$build/bench/lisp/krell-run" "$scratch/bin/tinyscheme" "$scratch/bin/guile"; do
  printf '#!/bin/sh\necho 1\n' >"$interpreter"
done
chmod +x "$scratch/bin/"* "$build/fuzz/fuzz_png" "$build/bench/lisp/krell-run"

# case <command...>: a failed build shows its error and fails the
# command; a passing one is not heard.
case_() {
  local status
  KX_STUB_FAIL=1 timeout 120 "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" -ne 0 ] || fail "$*: a failed build ended with status 0"
  grep -q "planted.cpp:3:1: error: expected ';'" "$scratch/err" ||
    fail "$*: the compiler's error is not on standard error: $(head -c 300 "$scratch/err")"
  timeout 120 "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$*: status $status after a passing build: $(head -c 300 "$scratch/err")"
  ! grep -q "Linking CXX executable planted" "$scratch/out" "$scratch/err" ||
    fail "$*: a passing build was heard"
}

case_ env FUZZ_RUNS=1 "$proj/fuzz/run-all" fuzz_png
case_ env KX_BENCH_RUNS=1 "$proj/bench/lisp/run.sh"

checks_done "a failed build's error is shown, a passing build is not heard"
