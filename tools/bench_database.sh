# Sourced by the benchmark scripts: configures $build as a benchmark build (with the
# slowdowns that VELUNDA_SLOW_* switch on; such a build is never installed), builds the
# given targets, and writes (once) a benchmark school; also gives `limited` (time_limit.sh).
#   . tools/bench_database.sh; bench_build TARGET...            (needs $build)
#   bench_database ROWS TARGET...   -> also sets $db, a school of ROWS timetable rows
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
year=$(date +%Y)
. "$source_dir/tools/time_limit.sh"

bench_build() {
    cmake -S "$source_dir" -B "$build" -G Ninja -DVELUNDA_PLANTED_SLOWDOWNS=ON >/dev/null
    cmake --build "$build" --target "$@" >/dev/null
}

bench_database() {
    rows=$1
    shift
    bench_build velunda-make-bench-db "$@"
    db="$build/bench-$rows-$year.sqlite"
    [ -f "$db" ] || limited 600 "$build/tools/db/velunda-make-bench-db" "$db" --rows "$rows" --year "$year" >/dev/null
}
