#!/bin/sh
# Dataset benchmark: opens the timetable (all days, every shift) of a generated
# school with ROWS timetable rows into a dataset, beside the sqlite3 tool and a
# bare sqlite3_step loop, and prints both ratios and the peak memory.
#   tools/db/bench_dataset.sh [ROWS]      (BUILD=build folder, RUNS=repetitions)
set -eu
rows=${1:-100000}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build-bench}
year=$(date +%Y)

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velunda-make-bench-db velunda-bench-dataset velunda_tsql >/dev/null

db="$build/bench-$rows-$year.sqlite"
[ -f "$db" ] || "$build/tools/db/velunda-make-bench-db" "$db" --rows "$rows" --year "$year"

"$build/tools/db/velunda-bench-dataset" "$db" --sqlite3 "$(command -v sqlite3)" \
    --extension "$build/db/velunda_tsql.so" --year "$year" --semester 1 --campus 1 \
    --runs "${RUNS:-7}" --plan
