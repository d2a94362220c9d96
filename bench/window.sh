#!/usr/bin/env bash
# The real window: kestrix under a virtual X server (the smoke test's set-up)
# for 10 s of its title, 10 s of its credits once their text fills the
# screen, and 10 s of play: frames per second (counted by a library
# preloaded into the game, bench/window/), processor time and peak resident
# memory read from /proc. Prints plain lines: name, value, unit. Each
# rate is taken over the span it names, as the clock measured it.
#
#   bench/window.sh <path to kestrix>
set -u
usage="bench/window.sh <path to kestrix>  (e.g. bench/window.sh build/kestrix)"
refuse() {
  echo "window.sh: $1" >&2
  echo "usage: $usage" >&2
  exit 2
}
case $# in
  1) ;;
  0) refuse "the game to run is missing" ;;
  *) refuse "one argument, not $#" ;;
esac
case $1 in
  -h | --help) echo "usage: $usage"; exit 0 ;;
  -*) refuse "unknown option '$1'" ;;
esac
[ -f "$1" ] && [ -x "$1" ] || refuse "'$1' is not an executable file"
exe=$1
if [ -z "${KX_WINDOW_INNER:-}" ]; then
  export KX_WINDOW_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$exe"
fi
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export LIBGL_ALWAYS_SOFTWARE=1
counter=$(dirname "$exe")/bench/window/libframe_counter.so
frames_file=$(mktemp)
trap 'rm -f "$frames_file"' EXIT
counting=""
if [ -f "$counter" ]; then
  counting=1
  KX_FRAME_COUNT_FILE=$frames_file LD_PRELOAD=$counter "$exe" >/dev/null 2>&1 &
else
  echo "window: no $counter (build the frame_counter target); frame rates unknown"
  "$exe" >/dev/null 2>&1 &
fi
pid=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name '^Kestrix$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then echo "window: no window titled Kestrix"; kill "$pid" 2>/dev/null; exit 1; fi
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
frames() { # presents so far (0 before the first); "" without the counter
  [ -n "$counting" ] || return 0
  if [ -s "$frames_file" ]; then od -An -t u8 "$frames_file" | tr -d ' '; else echo 0; fi
}
now() { echo "$EPOCHREALTIME"; } # seconds, to the microsecond
# measure <name> <seconds> [command run for the span, else a sleep]: the
# frames and processor time between two readings, divided by the time that
# passed between them (a command takes longer than its sleeps).
measure() {
  local name=$1 seconds=$2 c0 c1 f0 f1 t0 t1
  shift 2
  t0=$(now)
  c0=$(cpu)
  f0=$(frames)
  if [ $# -gt 0 ]; then "$@" "$seconds"; else sleep "$seconds"; fi
  f1=$(frames)
  c1=$(cpu)
  t1=$(now)
  if [ -n "$f0" ] && [ -n "$f1" ]; then
    awk -v a="$f0" -v b="$f1" -v s="$t0" -v e="$t1" -v n="$name" \
      'BEGIN { printf "window.%s.fps %.1f frames a second over %.1f s\n", n, (b - a) / (e - s), e - s }'
  fi
  awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v t="$ticks" -v n="$name" \
    'BEGIN { printf "window.%s.cpu %.1f %% of a core over %.1f s\n", n, 100 * (b - a) / t / (e - s), e - s }'
}
key() { xdotool key --window "$win" "$1"; sleep "$2"; }
run_right() { # <seconds>: running right with a jump every second, until they have passed
  local end
  end=$(awk -v t="$(now)" -v s="$1" 'BEGIN { printf "%.6f", t + s }')
  xdotool keydown --window "$win" Right
  while awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t + 1 <= e) }'; do
    sleep 1
    xdotool key --window "$win" s
  done
  sleep "$(awk -v t="$(now)" -v e="$end" 'BEGIN { d = e - t; printf "%.3f", (d > 0 ? d : 0) }')"
  xdotool keyup --window "$win" Right
}

xdotool windowfocus --sync "$win" 2>/dev/null || true
measure title 10
# The menu, down to the credits (continue is skipped), their fade; the
# text rises 6 pixels a second from below the screen and fills it in 20 s.
key space 0.3
key Down 0.2
key space 20
measure credits 10
# Back to a new title, its intro, the menu, start, then play.
key Escape 4
key space 0.3
key space 0.2
measure play 10 run_right
echo "window.peak_rss $(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status") MB"
xdotool key --window "$win" Escape
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
exit 0
