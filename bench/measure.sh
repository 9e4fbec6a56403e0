#!/usr/bin/env bash
# Measures adintro as whole processes and prints a table: the capture tool's speed on virtual
# time, the terminal host on a pseudo-terminal that bench/measure plays the terminal of, and
# the window host on an X display of its own (Xvfb). Needs no terminal and no desktop.
# Run by hand, it is not part of the tests:
#
#   bash bench/measure.sh [BUILD_DIR]   (default: build)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=20     # of animation, for each host
retraces=20000 # for the capture tool

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! { cmake -S "$root" -B "$build" && cmake --build "$build" -j"$(nproc)" \
  --target adintro adintro-capture adintro-measure; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "measure.sh: the build failed" >&2
  exit 1
fi
# ADINTRO.COM, for DOSBox beside the window host (built only where clang can build it).
com=
if command -v dosbox >/dev/null &&
  cmake --build "$build" --target adintro_com >>"$work/build.log" 2>&1; then
  com=$build/ADINTRO.COM
fi
measure=$build/adintro-measure
adintro=$build/adintro
capture=$build/adintro-capture

# A display of our own on a free number, black, with no window manager.
display=
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -br -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] && display=:$(cat "$work/display")
fi

echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
  "Linux $(uname -r); adintro $(git -C "$root" rev-parse --short HEAD 2>/dev/null)"
echo "kind 4; headless: $retraces retraces; hosts: $seconds s of animation after a key" \
  "cut the fades"
echo
"$measure" header
"$measure" headless "$capture" "$retraces"
"$measure" headless "$capture" "$retraces" --gif "$work/run.gif"
"$measure" headless "$capture" "$retraces" --cast "$work/run.cast"
"$measure" terminal "$adintro" palette "$seconds"
"$measure" terminal "$adintro" 24-bit "$seconds"
if [ -n "$display" ]; then
  "$measure" window "$adintro" "$display" "$xvfb_pid" "$seconds"
  # DOSBox running the same intro built for DOS, in a window of the same size (its scaler
  # doubles 640 x 480, "forced" since it leaves modes 640 pixels wide alone otherwise): at its
  # default cycles (auto: 3000 a millisecond for a real-mode program, six times what a frame
  # of the animation needs) and at max (as many as the host can run).
  if [ -n "$com" ]; then
    "$measure" dosbox "$com" "$display" "$xvfb_pid" "$seconds" auto "normal2x forced"
    "$measure" dosbox "$com" "$display" "$xvfb_pid" "$seconds" max "normal2x forced"
  else
    echo "DOSBox: skipped, no dosbox or no ADINTRO.COM"
  fi
else
  echo "window: skipped, no Xvfb display ($(head -c 200 "$work/xvfb.log" 2>/dev/null))"
fi
echo
echo "first frame: from the start of the process to the first frame's bytes on the terminal," \
  "or to the picture on the screen (+- the time between two looks at it)"
