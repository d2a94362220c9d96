#!/usr/bin/env bash
# Starts kestrix under a virtual X server, finds its 440 x 288 window titled
# "Kestrix", sees the title drawn in it, sends Escape and expects exit
# status 0. Then twice more, each time ended another way a desktop or a
# service manager ends a program: the window's close button (the window
# manager's close message) and SIGTERM, each expecting status 0 as well.
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
# A server of its own on a display number it picks itself (-displayfd),
# given to the game only once it answers: a display chosen by lock files
# and an authority file written under load once came up refusing the
# game ("x11 not available").
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 1 600); do
  [ -s "$scratch/display" ] && DISPLAY=":$(cat "$scratch/display")" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  if ! kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb did not start: $(cat "$scratch/xvfb.log")"; exit 1; fi
  sleep 0.1
done
export DISPLAY=":$(cat "$scratch/display")"
unset XAUTHORITY
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then echo "the display $DISPLAY does not answer"; exit 1; fi
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export LIBGL_ALWAYS_SOFTWARE=1
pid=""
win=""
# A game that does not end when asked would hold the test's output open
# until CTest's time-out: it is made to.
stop() {
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || return; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
}
# Starts the game and waits for its window (sets pid and win).
start_game() {
  "$exe" &
  pid=$!
  win=""
  # A sanitized build on a busy machine takes seconds to open its window,
  # tens of seconds beside other sanitized suites.
  for _ in $(seq 1 900); do
    win=$(xdotool search --name '^Kestrix$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "kestrix ended before its window appeared"; wait "$pid"; exit 1
    fi
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "no window titled Kestrix"; stop; exit 1; fi
}
# Waits for the game to end after `$1` and expects status 0.
expect_end() {
  for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "kestrix still running after $1"; stop; exit 1; fi
  wait "$pid"
  local status=$?
  echo "exit status after $1: $status"
  if [ "$status" -ne 0 ]; then exit 1; fi
}

start_game
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
echo "window $win geometry $geometry"
if [ "$geometry" != "440x288" ]; then echo "expected 440x288"; stop; exit 1; fi
# The title's cover lifts and its logo fades in within four seconds: the
# window then shows the picture (its colours), not a black screen. A busy
# machine is given a few more looks.
sleep 4.5
colours=0
for _ in $(seq 1 8); do
  position=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  colours=$(/usr/bin/python3 - "$DISPLAY" $position <<'PY'
import sys
from PIL import ImageGrab
x, y = int(sys.argv[2]), int(sys.argv[3])
shot = ImageGrab.grab(xdisplay=sys.argv[1]).crop((x, y, x + 440, y + 288))
print(len(shot.getcolors(1 << 20) or []))
PY
  )
  [ "${colours:-0}" -ge 10 ] && break
  sleep 1.5
done
echo "title colours: ${colours:-none}"
if [ "${colours:-0}" -lt 10 ]; then echo "the title does not show"; stop; exit 1; fi
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Escape
expect_end Escape

# No window manager runs here, so the close button's message is sent as a
# window manager sends it.
start_game
sleep 1
/usr/bin/python3 "$here/close_window.py" "$win" || { stop; exit 1; }
expect_end "the window's close"

start_game
sleep 1
kill -TERM "$pid"
expect_end SIGTERM
