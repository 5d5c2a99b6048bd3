#!/bin/sh
# The CSV export of the timetable x 11 fields of a benchmark school:
#  - 100,000 rows: the writer alone beside Python's csv module (target: 10x), with rows/s
#    and peak memory;
#  - 1,000,000 rows, from the real main window and export dialog (offscreen, the grid holding
#    the rows and on the first: "Exportar", ">>", OK, until the notice is shown and the grid
#    stands on the last row) beside the writer alone and beside write(2) of the same bytes,
#    RUNS (default 31) runs taking the two in turn, the one that goes first alternating
#    (target: the median of the runs' ratios, window / writer alone, at most 1.2x). With
#    fewer rows the grid's painting of its last page (some milliseconds) would decide it.
# Every file is checked to hold the same bytes. The writer and Python's module run five
# times each and their fastest runs count, so that other work on the machine does not
# decide the ratio.
# Both write once into a memory-backed folder (/dev/shm: the writers alone, the 10x
# target) and once onto the disk of the build folder (what a user sees; the native
# export also makes its file durable with fsync before it replaces the target, which
# Python's writer does not).
#   tools/export/bench_csv.sh [BUILD_DIR]      (default: build-bench)
# VELUNDA_SLOW_GRID_MOVE_NS_PER_1000_ROWS=N makes the grid N ns slower for every 1,000 rows
# each time it is told that the dataset moved.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/../.." && pwd)/build-bench}
. "$here/../bench_database.sh"
bench_database 1000000 csv_benchmark csv_window_benchmark
window_db=$db
bench_database 100000 csv_benchmark csv_window_benchmark

memory=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
disk=$(mktemp -d -p "$build")
trap 'rm -rf "$memory" "$disk"' EXIT

status=0
for work in "$memory" "$disk"; do
  limited 300 "$build/tools/export/csv_benchmark" "$db" "$year" "$work/native.CSV" "$work/rows.json" >/dev/null  # warm-up
  native=""
  reference=""
  for run in 1 2 3 4 5; do
    rm -f "$work/native.CSV" "$work/python.CSV"  # both writers create a new file
    native="$native$(limited 300 "$build/tools/export/csv_benchmark" "$db" "$year" "$work/native.CSV" "$work/rows.json") "
    reference="$reference$(limited 300 /usr/bin/python3 "$here/csv_reference.py" "$work/rows.json" "$work/python.CSV") "
  done
  where=$(df --output=fstype "$work" | tail -1)
  target=0
  [ "$work" = "$memory" ] && target=10
  /usr/bin/python3 - "$native" "$reference" "$work/native.CSV" "$work/python.CSV" "$work ($where)" "$target" <<'PY' || status=1
import json, sys
def fastest(lines):
    runs = [json.loads(line) for line in lines.replace("} {", "}\n{").split("\n") if line.strip()]
    return min(runs, key=lambda r: r["seconds"])
native, reference = fastest(sys.argv[1]), fastest(sys.argv[2])
same = open(sys.argv[3], "rb").read() == open(sys.argv[4], "rb").read()
target = int(sys.argv[6])
ratio = reference["seconds"] / native["seconds"]
print("written in %s" % sys.argv[5])
for name, r in (("native CSV", native), ("Python csv", reference)):
    print("  %-10s %6d rows x %2d fields  %8.4f s  %10.0f rows/s  peak memory %7.1f MB (%.1f MB before writing)"
          % (name, r["rows"], r["fields"], r["seconds"], r["rows_per_second"], r["peak_kb"] / 1024,
             r["peak_kb_before"] / 1024))
print("  native file %.1f MB; same bytes as Python's: %s" % (native["bytes"] / 1e6, "yes" if same else "NO"))
if target:
    print("  ratio: %.1fx faster than Python's csv module (target: %dx) -> %s"
          % (ratio, target, "PASS" if ratio >= target else "FAIL"))
else:
    print("  ratio: %.1fx faster than Python's csv module (the native time includes fsync)" % ratio)
sys.exit(0 if same and ratio >= target else 1)
PY
  QT_QPA_PLATFORM=offscreen limited 900 "$build/tools/export/csv_window_benchmark" "$window_db" "$year" "$work" \
    "${RUNS:-31}" >"$work/window.json" 2>"$work/window.err" || { grep -v "^QStandardPaths" "$work/window.err" >&2; status=1; }
  /usr/bin/python3 - "$work/window.json" <<'PY' || status=1
import json, sys
r = json.load(open(sys.argv[1]))
ratio = r["ratio"]
ok = r["same"] and r["notice"] and r["grid_on_last"] and r["grid_rows"] == r["rows"]
print("  from the window (grid attached, %d rows): median %8.4f s; the writer alone %8.4f s; write(2) of the same %.1f MB %8.4f s"
      % (r["grid_rows"], r["window_median"], r["alone_median"], r["bytes"] / 1e6, r["write_median"]))
print("  window / writer alone in each of the %d runs: %s" % (r["runs"], " ".join(
      "%.2f" % (w / a) for w, a in zip(r["window_seconds"], r["alone_seconds"]))))
print("  same bytes: %s; notice shown: %s; grid on the last row: %s"
      % tuple("yes" if r[k] else "NO" for k in ("same", "notice", "grid_on_last")))
print("  window / writer alone: %.2fx, median of the runs' ratios (target: <= 1.2x) -> %s"
      % (ratio, "PASS" if ratio <= 1.2 else "FAIL"))
print("  writer alone / write(2): %.1fx (medians)" % (r["alone_median"] / r["write_median"]))
sys.exit(0 if ok and ratio <= 1.2 else 1)
PY
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); planted slowdown: ${VELUNDA_SLOW_GRID_MOVE_NS_PER_1000_ROWS:-none}"
exit $status
