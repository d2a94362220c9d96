# Sourced by the shell tests: a scratch folder removed at exit, and a count
# of failed checks that `checks_done` turns into the script's status.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# checks_done <what passing means>: says it when every check passed; the
# status is the verdict.
checks_done() {
  [ "$failures" -eq 0 ] && echo "$1"
  [ "$failures" -eq 0 ]
}
