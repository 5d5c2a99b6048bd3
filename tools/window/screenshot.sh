#!/bin/sh
# Starts the real program under Xvfb on the demo school (in a throw-away HOME), runs a
# "Consultar" the way a user would (xdotool: campus, "Todos os dias", shift TODOS, the
# button), saves a screenshot of the screen, then presses "Sair" and checks the exit code.
# Xvfb takes the first free display; it and the program are stopped by their PIDs at exit.
#   tools/window/screenshot.sh [OUTPUT.png]      (BUILD=build folder with app/Velunda)
# Needs xvfb, xdotool and imagemagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build}
out=${1:-$PWD/velunda-window.png}
program="$build/app/Velunda"
[ -x "$program" ] || { echo "no $program: build the Velunda target first" >&2; exit 2; }

. "$here/under_xvfb.sh"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
unset VELUNDA_CONNECTION_STRING
start_xvfb
xdo() { limited 60 xdotool "$@"; }

"$program" >"$work/velunda.log" 2>&1 &
app_pid=$!
stop_pids=$app_pid
window=$(xdo search --sync --name "CONSULTA E IMPRESS")
sleep 1
# Without a window manager the window sits at the screen's top left corner.
xdo windowmove "$window" 0 0
sleep 0.3
click() { xdo mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }

click 140 33                     # campus list: open it
xdo key Down Return              # the first campus after the placeholder
sleep 0.6
click 120 97                     # "Todos os dias"
click 50 168                     # shift TODOS
click 359 230                    # "Consultar"
sleep 1.5

limited 60 import -window root "$out"
echo "screenshot: $out"

click 915 224                    # "Sair": the program ends with exit code 0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && { echo "the program did not end after Sair" >&2; exit 1; }
status=0
wait "$app_pid" || status=$?
stop_pids=
echo "exit code: $status"
[ "$status" -eq 0 ]
