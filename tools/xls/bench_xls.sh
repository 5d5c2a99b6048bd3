#!/bin/sh
# The .XLS export against python3-xlwt on the same 65,535 timetable rows x 11 fields of a
# benchmark school, side by side; prints cells/s, the ratio and the peak memory.
#   tools/xls/bench_xls.sh [BUILD_DIR]      (default: build-bench)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bench_database.sh"
build=${1:-$source_dir/build-bench}
bench_database 65535 xls_benchmark

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/xls/xls_benchmark" "$db" "$year" "$work/native.XLS" "$work/rows.json" >/dev/null  # warm-up
native=$("$build/tools/xls/xls_benchmark" "$db" "$year" "$work/native.XLS" "$work/rows.json")
reference=$(/usr/bin/python3 "$here/xlwt_reference.py" "$work/rows.json" "$work/xlwt.xls")

/usr/bin/python3 - "$native" "$reference" "$work/native.XLS" <<'PY'
import json, sys
import xlrd
native, reference = json.loads(sys.argv[1]), json.loads(sys.argv[2])
sheet = xlrd.open_workbook(sys.argv[3]).sheet_by_index(0)
assert (sheet.nrows, sheet.ncols) == (native["rows"] + 1, native["fields"]), "unexpected sheet size"
ratio = reference["seconds"] / native["seconds"]
for name, r in (("native .XLS", native), ("python3-xlwt", reference)):
    print("%-13s %6d rows x %2d fields  %8.3f s  %12.0f cells/s  peak memory %7.1f MB (%.1f MB before writing)"
          % (name, r["rows"], r["fields"], r["seconds"], r["cells_per_second"], r["peak_kb"] / 1024,
             r["peak_kb_before"] / 1024))
print("native file %.1f MB, read back by xlrd: %d rows x %d columns" % (native["bytes"] / 1e6, sheet.nrows, sheet.ncols))
print("ratio: %.1fx faster than python3-xlwt (target: 25x) -> %s" % (ratio, "PASS" if ratio >= 25 else "FAIL"))
sys.exit(0 if ratio >= 25 else 1)
PY
