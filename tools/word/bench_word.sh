#!/bin/sh
# Word export benchmark: 1,000 rows x 11 fields into Writer, and 200 rows x 11 beside
# the same table filled cell by cell (must be at least 10x slower). Runs a headless
# office on a scratch profile and ends it afterwards.
#   tools/word/bench_word.sh [ROWS [COMPARE]]      (BUILD=build folder)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${BUILD:-$source_dir/build-bench}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velunda-bench-word >/dev/null

profile=$(mktemp -d /tmp/velunda-bench-word.XXXXXX)
trap 'rm -rf "$profile"' EXIT
export VELUNDA_OFFICE_PIPE="velunda-bench-$$"
export VELUNDA_OFFICE_ARGS="--headless -env:UserInstallation=file://$profile"
"$build/tools/word/velunda-bench-word" --rows "${1:-1000}" --compare "${2:-200}"
