#!/usr/bin/env bash
# The real IDE under the thread checker, on an X server of its own (Xvfb) through Qt's X11
# plugin rather than offscreen: built as scripts/check-tsan.sh builds it, driven with real key
# presses (xdotool): open tests/corpus/timer.tvr through the open dialog, F9, F6 until the run
# goes on by itself, F2, F6, F9 during the run, F6 again, and close the window (File, Exit)
# while it runs. Any report of the checker, or a window that does not close, fails the check.
# TVR_TSAN_SHOTS=<folder> keeps a screenshot of each step there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_TSAN_BUILD:-$here/build-tsan}

if [ "${1:-}" != --inside ]; then
  missing=()
  for p in xvfb xauth xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
  fi
  TVR_TSAN_BUILD_ONLY=1 "$here/scripts/check-tsan.sh"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
shots=${TVR_TSAN_SHOTS:-}
[ -n "$shots" ] && mkdir -p "$shots"
shot() { if [ -n "$shots" ] && command -v import > /dev/null; then import -window root "$shots/$1.png"; fi; }
step() { echo "check-tsan-ide: $*"; }

# Waits until the IDE shows n windows (the main window, and a dialog over it).
windows() {
  for _ in $(seq 200); do
    [ "$(xdotool search --onlyvisible --class tovrein 2> /dev/null | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  step "no $1 window(s) of the IDE after 20 s"
  return 1
}
# Key presses reach the focused window; with no window manager the focus is given by hand.
focus() {
  xdotool windowfocus --sync "$1"
  sleep 0.3
}

QT_QPA_PLATFORM=xcb \
TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp exitcode=66 halt_on_error=0 second_deadlock_stack=1 log_path=$logs/tsan" \
  "$build/tovrein" > "$logs/ide.txt" 2>&1 &
ide=$!
result=0
drive() {
  windows 1
  main=$(xdotool search --onlyvisible --class tovrein | head -1)
  xdotool windowsize "$main" 1280 1000
  focus "$main"
  step "open $here/tests/corpus/timer.tvr"
  xdotool key ctrl+o
  windows 2
  focus "$(xdotool search --onlyvisible --class tovrein | grep -vx "$main" | head -1)"
  xdotool type --delay 10 "$here/tests/corpus/timer.tvr"
  xdotool key Return
  windows 1
  focus "$main"
  # The keys wait in the server's queue while a command runs, so each comes after the one
  # before has ended; the pauses let a run go on for a while between them.
  step "F9"
  xdotool key F9
  sleep 2
  # The debugger's page and the views of RAM and the stacks (where they are in a 1280 by 1000
  # window), so that each clock's report redraws them.
  xdotool mousemove --window "$main" 897 175 click 1
  xdotool mousemove --window "$main" 1100 70 click 1
  sleep 0.5
  shot 1-compiled
  step "F6 until the run goes on by itself (the timer's 20 interrupts stop it at their line)"
  xdotool key --delay 100 --repeat 60 F6
  sleep 2
  shot 2-running
  step "F2"
  xdotool key F2
  sleep 1
  shot 3-stopped
  step "F6, then F9 during the run"
  xdotool key F6
  sleep 1
  xdotool key F9
  sleep 2
  shot 4-compiled-again
  xdotool key --delay 100 --repeat 60 F6
  sleep 2
  shot 5-running-again
  step "close during the run (File, Exit)"
  xdotool key alt
  sleep 0.3
  xdotool key Down
  sleep 0.3
  xdotool key Up Return
}
drive || result=1
for _ in $(seq 300); do kill -0 "$ide" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$ide" 2> /dev/null; then
  step "the IDE did not close within 30 s"
  shot 6-not-closed
  kill "$ide"
  result=1
fi
status=0
wait "$ide" || status=$?
cat "$logs/ide.txt"
for f in "$logs"/tsan.*; do [ -e "$f" ] && cat "$f"; done
if [ "$status" -ne 0 ]; then
  step "the IDE ended with status $status (66: the thread checker reported)"
  result=1
fi
[ "$result" -eq 0 ] && step "no report"
exit "$result"
