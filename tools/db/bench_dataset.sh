#!/bin/sh
# Dataset benchmark: opens the timetable (all days, every shift) of a generated school with
# ROWS timetable rows into a dataset, beside a bare sqlite3_step loop on a connection set up
# as the dataset's (target: the medians of the runs' ratios <= 1.1x), and beside what a user
# would otherwise get: the same loop with SQLite's defaults and the sqlite3 tool (<= 1x);
# prints the open's peak memory too, less the bare loop's, beside what the dataset holds (<= 1.15x).
#   tools/db/bench_dataset.sh [ROWS]      (BUILD=build folder, RUNS=runs, default 15)
# VELUNDA_SLOW_DATASET_ROW_NS=N makes the dataset's fetch N ns slower a row.
set -eu
rows=${1:-100000}
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$(cd "$here/../.." && pwd)/build-bench}
. "$here/../bench_database.sh"
bench_database "$rows" velunda-bench-dataset velunda_tsql

limited 1800 "$build/tools/db/velunda-bench-dataset" "$db" --sqlite3 "$(command -v sqlite3)" \
    --extension "$build/db/velunda_tsql.so" --year "$year" --semester 1 --campus 1 \
    --runs "${RUNS:-15}" --plan
