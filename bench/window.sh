#!/usr/bin/env bash
# The real window: kestrix under a virtual X server (the smoke test's set-up)
# for 10 s of its title and 10 s of play, its processor time and peak
# resident memory read from /proc. Prints plain lines: name, value, unit.
#
#   bench/window.sh <path to kestrix>
set -u
exe=$1
if [ -z "${KX_WINDOW_INNER:-}" ]; then
  export KX_WINDOW_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$exe"
fi
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export LIBGL_ALWAYS_SOFTWARE=1
"$exe" >/dev/null 2>&1 &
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
share() { # ticks before, ticks after, seconds
  awk -v a="$1" -v b="$2" -v s="$3" -v t="$ticks" 'BEGIN { printf "%.1f", 100 * (b - a) / t / s }'
}
xdotool windowfocus --sync "$win" 2>/dev/null || true
c0=$(cpu)
sleep 10
c1=$(cpu)
echo "window.title.cpu $(share "$c0" "$c1" 10) % of a core"
# The menu, start, then running right with a jump now and then.
xdotool key --window "$win" space; sleep 0.3
xdotool key --window "$win" space; sleep 0.2
c1=$(cpu)
xdotool keydown --window "$win" Right
for _ in $(seq 1 10); do sleep 1; xdotool key --window "$win" s; done
xdotool keyup --window "$win" Right
c2=$(cpu)
echo "window.play.cpu $(share "$c1" "$c2" 10) % of a core"
echo "window.peak_rss $(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status") MB"
xdotool key --window "$win" Escape
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
exit 0
