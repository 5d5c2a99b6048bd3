#!/bin/sh
# Word export benchmark: the timetable of benchmark schools of 300, 1,000, 3,000 and 10,000
# rows x 11 fields into Writer, from the main window and its export dialog (offscreen, the
# grid attached) beside the Word exporter alone on the same rows; every document read back
# and compared. Exit code 1 when the window takes more than 1.2x the exporter alone, when
# the time per row at the largest size is more than 1.5x that at 1,000 rows, when 10,000
# rows take 60 s or more, or when a document does not hold the rows. Starts an office on a
# scratch profile, its windows shown on an Xvfb display of the run's own as a user sees
# them (HEADLESS=1: a headless office), and ends both. The run is
# stopped after LIMIT seconds (default 3600: the former method alone takes minutes at
# 10,000 rows), and an office it left is ended by its process id.
#   tools/word/bench_word.sh [BUILD_DIR [SIZES...]]      (default: build-bench; 300 1000 3000 10000)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bench_database.sh"
build=${1:-$source_dir/build-bench}
[ $# -gt 0 ] && shift
sizes=${*:-300 1000 3000 10000}

databases=""
for rows in $sizes; do
  bench_database "$rows" velunda-bench-word
  databases="$databases $db"
done

profile=$(mktemp -d /tmp/velunda-bench-word.XXXXXX)
export VELUNDA_OFFICE_PIPE="velunda-bench-$$"
# The offices started on this run's pipe, by their command line.
end_office() {
  for cmdline in /proc/[0-9]*/cmdline; do
    if { tr '\0' ' ' <"$cmdline"; } 2>/dev/null | grep -q "pipe,name=$VELUNDA_OFFICE_PIPE;"; then
      pid=${cmdline#/proc/}
      kill -9 "${pid%/cmdline}" 2>/dev/null || true
    fi
  done
}
xvfb_pid=
trap 'sleep 1; end_office; [ -z "$xvfb_pid" ] || kill "$xvfb_pid"; rm -rf "$profile"' EXIT
export VELUNDA_OFFICE_ARGS="-env:UserInstallation=file://$profile"
if [ "${HEADLESS:-0}" = 1 ]; then
  VELUNDA_OFFICE_ARGS="--headless $VELUNDA_OFFICE_ARGS"
else
  # Xvfb writes the number of the display it took once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$profile/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$profile/display" ] && break
    sleep 0.1
  done
  [ -s "$profile/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
  export DISPLAY=":$(cat "$profile/display")"
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen timeout --kill-after=30 "${LIMIT:-3600}" \
  "$build/tools/word/velunda-bench-word" --year "$year" $databases || status=$?
[ $status -eq 124 ] && echo "stopped after ${LIMIT:-3600} s" >&2
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
