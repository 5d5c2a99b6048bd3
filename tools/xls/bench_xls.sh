#!/bin/sh
# The .XLS export on 65,535 timetable rows x 11 fields of a benchmark school:
#  1. the writer against python3-xlwt on the same rows, side by side: a warm-up, then RUNS
#     runs of each in turn, medians of the writing alone; every cell of both files read
#     back by xlrd must be equal (target: at least 25x faster);
#  2. the export through the main window and its export dialog (offscreen, the grid
#     attached to the timetable), beside the writer alone on the same rows, in one
#     process; both files must hold the same bytes (target: the fastest runs at most 1.2x).
# Exits with 1 when a target is missed or the files differ.
#   tools/xls/bench_xls.sh [BUILD_DIR]      (default: build-bench; RUNS, default 5)
# Every process is stopped after 10 minutes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/../.." && pwd)/build-bench}
. "$here/../bench_database.sh"
runs=${RUNS:-5}
bench_database 65535 xls_benchmark xls_window_benchmark

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "== the writer beside python3-xlwt, $runs runs each after a warm-up (load $(load))"
limited 600 "$build/tools/xls/xls_benchmark" "$db" "$year" "$work/native.XLS" "$work/rows.json" >/dev/null
limited 600 /usr/bin/python3 "$here/xlwt_reference.py" "$work/rows.json" "$work/xlwt.xls" >/dev/null
native=""
reference=""
i=0
# Each run starts with nothing left to write back: the writer's fsync would otherwise also
# write out the file xlwt left in the page cache.
while [ $i -lt "$runs" ]; do
    sync
    native="$native$(limited 600 "$build/tools/xls/xls_benchmark" "$db" "$year" "$work/native.XLS" "$work/rows.json")
"
    sync
    reference="$reference$(limited 600 /usr/bin/python3 "$here/xlwt_reference.py" "$work/rows.json" "$work/xlwt.xls")
"
    i=$((i + 1))
done
status=0
limited 600 /usr/bin/python3 - "$native" "$reference" "$work/native.XLS" "$work/xlwt.xls" <<'PY' || status=1
import json, statistics, sys
import xlrd
def runs(text):
    return [json.loads(line) for line in text.splitlines() if line.strip()]
native, reference = runs(sys.argv[1]), runs(sys.argv[2])
def cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return sheet.nrows, sheet.ncols, [[(c.ctype, c.value) for c in sheet.row(r)] for r in range(sheet.nrows)]
n_rows, n_cols, n_cells = cells(sys.argv[3])
x_rows, x_cols, x_cells = cells(sys.argv[4])
same = (n_rows, n_cols, n_cells) == (x_rows, x_cols, x_cells)
if not same:
    for r, (a, b) in enumerate(zip(n_cells, x_cells)):
        if a != b:
            print("first difference, row %d:\n  native %r\n  xlwt   %r" % (r, a, b))
            break
n_s = statistics.median(r["seconds"] for r in native)
x_s = statistics.median(r["seconds"] for r in reference)
ratio = x_s / n_s
for name, rs, s in (("native .XLS", native, n_s), ("python3-xlwt", reference, x_s)):
    r = rs[0]
    print("%-13s %6d rows x %2d fields  median %8.3f s (runs %s)  %12.0f cells/s  peak memory %7.1f MB"
          % (name, r["rows"], r["fields"], s, " ".join("%.3f" % x["seconds"] for x in rs),
             (r["rows"] + 1) * r["fields"] / s, max(x["peak_kb"] for x in rs) / 1024))
print("read back by xlrd: native %d x %d, xlwt %d x %d; every cell equal: %s" % (n_rows, n_cols, x_rows, x_cols, "yes" if same else "NO"))
ok = same and ratio >= 25
print("ratio: %.1fx faster than python3-xlwt (target: 25x) -> %s" % (ratio, "PASS" if ok else "FAIL"))
sys.exit(0 if ok else 1)
PY

echo "== through the main window and its export dialog beside the writer alone, $runs runs each (load $(load))"
mkdir "$work/window"
result=$(QT_QPA_PLATFORM=offscreen limited 600 "$build/tools/xls/xls_window_benchmark" "$db" "$year" "$work/window" "$runs" 2>"$work/window.err") \
    || { cat "$work/window.err" >&2; exit 1; }
limited 600 /usr/bin/python3 - "$result" "$work/window/window.XLS" "$work/window/alone.XLS" "$work/native.XLS" <<'PY' || status=1
import json, sys
r = json.loads(sys.argv[1])
data = [open(p, "rb").read() for p in sys.argv[2:5]]
same = data[0] == data[1] == data[2]
print("through the window: median %.3f s (runs %s)" % (r["window_median"], " ".join("%.3f" % s for s in r["window_seconds"])))
print("the writer alone:   median %.3f s (runs %s)" % (r["alone_median"], " ".join("%.3f" % s for s in r["alone_seconds"])))
print("%d rows; the window's file, the writer's and the one above hold the same bytes: %s" % (r["rows"], "yes" if same else "NO"))
# Each run ends in an fsync, whose time on this disk jumps by tens of milliseconds from run to
# run: the fastest runs compare the work itself.
fastest = min(r["window_seconds"]) / min(r["alone_seconds"])
ok = same and fastest <= 1.2
print("ratio of the medians: %.2fx; of the fastest runs: %.2fx the writer alone (target: at most 1.2x) -> %s"
      % (r["ratio"], fastest, "PASS" if ok else "FAIL"))
sys.exit(0 if ok else 1)
PY
echo "load at the end: $(load)"
exit $status
