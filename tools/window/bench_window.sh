#!/bin/sh
# Main window benchmarks on a generated school with ROWS timetable rows (campus 1,
# this year, semester 1):
#  1. "Consultar" until the grid's model reports its rows, beside the dataset open alone
#     (target: at most 1.2x);
#  2. the program's start-up until the campus list is painted, beside a bare Qt Widgets
#     program painting an empty window, both under Xvfb, median of RUNS launches
#     (target: at most 2x).
#   tools/window/bench_window.sh [ROWS]      (BUILD=build folder, RUNS=repetitions)
# Needs xvfb.
set -eu
rows=${1:-100000}
runs=${RUNS:-7}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build-bench}
year=$(date +%Y)

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velunda-make-bench-db velunda-bench-window >/dev/null
bench="$build/tools/window/velunda-bench-window"

db="$build/bench-$rows-$year.sqlite"
[ -f "$db" ] || "$build/tools/db/velunda-make-bench-db" "$db" --rows "$rows" --year "$year"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== Consultar, $rows rows"
QT_QPA_PLATFORM=offscreen "$bench" consultar "$db" --year "$year" --runs "$runs"

echo "== Start-up under Xvfb, median of $runs launches"
display=:$(( 190 + $$ % 100 ))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
unset QT_QPA_PLATFORM
sleep 1

# Milliseconds from launch to the first paint the program reports.
launch() {
    start=$(date +%s%N)
    painted=$("$bench" "$@" 2>/dev/null)
    echo $(( (painted - start) / 1000 ))
}
"$bench" bare >/dev/null 2>&1; "$bench" startup "$db" >/dev/null 2>&1   # warm the caches
: >"$work/bare"; : >"$work/startup"
i=0
while [ $i -lt "$runs" ]; do
    launch bare >>"$work/bare"
    launch startup "$db" >>"$work/startup"
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
bare_us=$(median "$work/bare")
startup_us=$(median "$work/startup")
awk -v b="$bare_us" -v s="$startup_us" 'BEGIN {
    printf "bare Qt Widgets window painted: %.1f ms\nVelunda campus list painted:    %.1f ms\nratio: %.2f (target <= 2)\n",
        b / 1000, s / 1000, s / b }'
