#!/bin/sh
# Starts the real program under Xvfb on the demo school (in a throw-away HOME), runs a
# "Consultar" the way a user would (xdotool: campus, "Todos os dias", shift TODOS, the
# button), saves a screenshot of the screen, then presses "Sair" and checks the exit code.
#   tools/window/screenshot.sh [OUTPUT.png]      (BUILD=build folder with app/Velunda)
# Needs xvfb, xdotool and imagemagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build}
out=${1:-$PWD/velunda-window.png}
program="$build/app/Velunda"
[ -x "$program" ] || { echo "no $program: build the Velunda target first" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset VELUNDA_CONNECTION_STRING QT_QPA_PLATFORM

display=:$(( 90 + $$ % 100 ))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$program" >"$work/velunda.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --name "CONSULTA E IMPRESS")
sleep 1
# Without a window manager the window sits at the screen's top left corner.
xdotool windowmove "$window" 0 0
sleep 0.3
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }

click 140 33                     # campus list: open it
xdotool key Down Return          # the first campus after the placeholder
sleep 0.6
click 120 97                     # "Todos os dias"
click 50 168                     # shift TODOS
click 359 230                    # "Consultar"
sleep 1.5

import -window root "$out"
echo "screenshot: $out"

click 915 224                    # "Sair": the program ends with exit code 0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && { echo "the program did not end after Sair" >&2; exit 1; }
status=0
wait "$app_pid" || status=$?
app_pid=
echo "exit code: $status"
[ "$status" -eq 0 ]
