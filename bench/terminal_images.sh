#!/usr/bin/env bash
# Measures the terminal host in real terminal emulators on an X display of its own (Xvfb), each
# way of drawing the dot strip that the emulator offers: braille, kitty's graphics protocol,
# sixel. For each: 20 s of animation (kind 4, after a key cut the fades short), the bytes the
# host wrote per frame, and the CPU of the host and of the emulator in % of one core. Every
# frame of the animation changes the dots, so the frames are the retraces (59.94 a second);
# the tests' frame log, which would count them, costs a write a frame and stays off. Run by
# hand, it is not part of the tests:
#
#   bash bench/terminal_images.sh [BUILD_DIR]   (default: build)
#
# RUNS="konsole:kitty kitty:kitty" measures only those emulators and ways.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=20
adintro=$build/adintro
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target adintro >"$work/build.log" 2>&1 || {
  cat "$work/build.log" >&2
  exit 1
}
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=:$(cat "$work/display")
export LIBGL_ALWAYS_SOFTWARE=1

# The emulators at 80 x 32 cells (a sixel image needs a row below the grid).
emulator() {
  case $1 in
  xterm-vt340) echo xterm -ti vt340 -fa Mono -fs 12 -geometry 80x32+0+0 -e ;;
  mlterm) echo mlterm -g 80x32+0+0 -e ;;
  konsole) echo konsole --nofork --hide-menubar --hide-tabbar -p TerminalColumns=80 \
    -p TerminalRows=32 -e ;;
  kitty) echo kitty -o initial_window_width=80c -o initial_window_height=32c \
    -o remember_window_size=no ;;
  esac
}

ticks() { # utime + stime of a process, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
written() { awk '/^wchar/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }

hz=$(getconf CLK_TCK)
echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2);" \
  "adintro $(git -C "$root" rev-parse --short HEAD 2>/dev/null); $seconds s of animation, kind 4"
echo
echo "| emulator | strip | bytes per frame | host CPU % | emulator CPU % |"
echo "|---|---|---|---|---|"
runs="xterm-vt340:braille xterm-vt340:sixel mlterm:braille mlterm:sixel konsole:braille
  konsole:kitty konsole:sixel kitty:braille kitty:kitty"
for run in ${RUNS:-$runs}; do
  name=${run%%:*} mode=${run#*:}
  dir=$work/$name-$mode
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
cd '$dir'
echo \$\$ > pid
exec env ADINTRO_HOST=terminal ADINTRO_GRAPHICS=$mode '$adintro' 4
SCRIPT
  command -v "${name%%-*}" >/dev/null || continue
  # shellcheck disable=SC2046
  $(emulator "$name") sh "$dir/run.sh" >/dev/null 2>&1 &
  terminal=$!
  for _ in $(seq 100); do
    [ -s "$dir/pid" ] && break
    sleep 0.1
  done
  intro=$(cat "$dir/pid")
  sleep 3
  xdotool mousemove 200 200 key space
  sleep 3
  t0=$(date +%s.%N) h0=$(ticks "$intro") e0=$(ticks "$terminal") w0=$(written "$intro")
  sleep "$seconds"
  t1=$(date +%s.%N) h1=$(ticks "$intro") e1=$(ticks "$terminal") w1=$(written "$intro")
  xdotool key Escape
  sleep 1
  kill "$terminal" 2>/dev/null
  wait "$terminal" 2>/dev/null
  awk -v t0="$t0" -v t1="$t1" -v h=$((h1 - h0)) -v e=$((e1 - e0)) -v w=$((w1 - w0)) \
    -v hz="$hz" -v name="$name" -v mode="$mode" 'BEGIN {
      t = t1 - t0
      printf "| %s | %s | %d | %.2f | %.1f |\n", name, mode, w / (t * 60000 / 1001),
        100 * h / hz / t, 100 * e / hz / t }'
done
