# Sourced by the benchmark scripts: configures BUILD, builds the given targets and
# the benchmark school generator, and writes (once) a school of ROWS timetable rows.
#   . tools/bench_database.sh; bench_database ROWS TARGET...   -> sets $db
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
year=$(date +%Y)

bench_database() {
    rows=$1
    shift
    cmake -S "$source_dir" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target velunda-make-bench-db "$@" >/dev/null
    db="$build/bench-$rows-$year.sqlite"
    [ -f "$db" ] || "$build/tools/db/velunda-make-bench-db" "$db" --rows "$rows" --year "$year" >/dev/null
}
