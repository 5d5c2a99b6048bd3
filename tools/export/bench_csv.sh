#!/bin/sh
# The CSV export against Python's csv module on the same 100,000 timetable rows x 11
# fields of a benchmark school, side by side; prints rows/s, the ratio and the peak memory,
# and checks that both files hold the same bytes. Each side runs five times and its fastest
# run counts, so that other work on the machine does not decide the ratio.
# Both write once into a memory-backed folder (/dev/shm: the writers alone, the 10x
# target) and once onto the disk of the build folder (what a user sees; the native
# export also makes its file durable with fsync before it replaces the target, which
# Python's writer does not).
#   tools/export/bench_csv.sh [BUILD_DIR]      (default: build-bench)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bench_database.sh"
build=${1:-$source_dir/build-bench}
bench_database 100000 csv_benchmark

memory=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
disk=$(mktemp -d -p "$build")
trap 'rm -rf "$memory" "$disk"' EXIT

status=0
for work in "$memory" "$disk"; do
  "$build/tools/export/csv_benchmark" "$db" "$year" "$work/native.CSV" "$work/rows.json" >/dev/null  # warm-up
  native=""
  reference=""
  for run in 1 2 3 4 5; do
    rm -f "$work/native.CSV" "$work/python.CSV"  # both writers create a new file
    native="$native$("$build/tools/export/csv_benchmark" "$db" "$year" "$work/native.CSV" "$work/rows.json") "
    reference="$reference$(/usr/bin/python3 "$here/csv_reference.py" "$work/rows.json" "$work/python.CSV") "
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
done
exit $status
