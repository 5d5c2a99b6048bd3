#!/bin/sh
# Word export benchmark: 1,000 rows x 11 fields into Writer, and 200 rows x 11 beside
# the same table filled cell by cell (which must be at least 10x slower). Starts an
# office on a scratch profile, headless unless WINDOW=1 (then on $DISPLAY), and ends it.
#   tools/word/bench_word.sh [ROWS [COMPARE]]      (BUILD=build folder)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build-bench}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velunda-bench-word >/dev/null

profile=$(mktemp -d /tmp/velunda-bench-word.XXXXXX)
trap 'sleep 1; rm -rf "$profile"' EXIT
export VELUNDA_OFFICE_PIPE="velunda-bench-$$"
export VELUNDA_OFFICE_ARGS="-env:UserInstallation=file://$profile"
[ "${WINDOW:-0}" = 1 ] || VELUNDA_OFFICE_ARGS="--headless $VELUNDA_OFFICE_ARGS"
"$build/tools/word/velunda-bench-word" --rows "${1:-1000}" --compare "${2:-200}"
