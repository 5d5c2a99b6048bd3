#!/bin/sh
# Main window benchmarks on a generated school with ROWS timetable rows (campus 1,
# this year, semester 1):
#  1. "Consultar" until the grid's model reports its rows, beside the dataset open alone,
#     the same cells on both (target: median at most 1.2x);
#  2. the whole program (main window and export dialog on the demo school) from launch
#     until the campus list is painted, beside a bare Qt Widgets window painting a label,
#     both under Xvfb, RUNS alternating launches each, warm (the demo school exists) and
#     cold (each launch writes it first); target: median at most 2x;
#  3. the whole program from launch until its window "Conectando ao servidor" is painted,
#     against a server that accepts and never answers, beside the same bare window;
#     targets: median at most 2x and at most 500 ms.
# Exits with 1 when a target is missed.
#   tools/window/bench_window.sh [ROWS]      (BUILD=build folder, RUNS=repetitions)
# Needs xvfb.
set -eu
rows=${1:-100000}
runs=${RUNS:-9}
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$(cd "$here/../.." && pwd)/build-bench}
. "$here/../bench_database.sh"
bench_database "$rows" velunda-bench-window velunda-bench-bare-window
bench="$build/tools/window/velunda-bench-window"
bare="$build/tools/window/velunda-bench-bare-window"

. "$here/under_xvfb.sh"

echo "== Consultar, $rows rows"
status=0
QT_QPA_PLATFORM=offscreen limited 900 "$bench" consultar "$db" --year "$year" --runs "$runs" || status=1

echo "== Start-up under Xvfb: the program (main window and export dialog, demo school) beside a bare window with a label"
start_xvfb
unset VELUNDA_CONNECTION_STRING
export XDG_CONFIG_HOME="$work/config"

# startup KIND: RUNS launches of each side, alternating; cold ones each start on a data
# folder of their own, so the program installs its demo school first.
startup() {
    : >"$work/bare"; : >"$work/program"
    i=0
    while [ $i -lt "$runs" ]; do
        data="$work/data-warm"
        [ "$1" = cold ] && data="$work/data-$i"
        launch "$data" "$bare" >>"$work/bare"
        launch "$data" "$bench" startup >>"$work/program"
        [ -f "$data/velunda/demo.sqlite" ] || { echo "no demo school written in $data" >&2; exit 1; }
        i=$((i + 1))
    done
    bare_us=$(median "$work/bare")
    program_us=$(median "$work/program")
    awk -v k="$1" -v b="$bare_us" -v s="$program_us" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
        r = s / b
        printf "%s: bare window with a label %.1f ms, Velunda campus list painted %.1f ms (medians), ratio %.2f (target <= 2) %s; load %s\n",
            k, b / 1000, s / 1000, r, r <= 2 ? "PASS" : "FAIL", l
        exit r <= 2 ? 0 : 1 }' || status=1
}
launch "$work/data-warm" "$bare" >/dev/null; launch "$work/data-warm" "$bench" startup >/dev/null   # warm the caches, write the demo school
startup warm
startup cold

echo "== The connecting window under Xvfb, the server silent, beside the bare window"
: >"$work/bare"; : >"$work/program"
i=0
while [ $i -lt "$runs" ]; do
    launch "$work/data-warm" "$bare" >>"$work/bare"
    launch "$work/data-warm" "$bench" connecting >>"$work/program"
    i=$((i + 1))
done
awk -v b="$(median "$work/bare")" -v s="$(median "$work/program")" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    r = s / b
    ok = r <= 2 && s <= 500000
    printf "bare window with a label %.1f ms, \"Conectando ao servidor\" painted %.1f ms (medians), ratio %.2f (targets <= 2, <= 500 ms) %s; load %s\n",
        b / 1000, s / 1000, r, ok ? "PASS" : "FAIL", l
    exit ok ? 0 : 1 }' || status=1
exit $status
