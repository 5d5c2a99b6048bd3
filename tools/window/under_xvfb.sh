# Sourced by the scripts that run the program under Xvfb: a scratch folder $work, removed at
# exit; an Xvfb display of the script's own (start_xvfb), stopped by its PID at exit (and
# waited for), with the processes whose PIDs are in $stop_pids; `limited` (../time_limit.sh);
# and the helpers below.
. "$(cd "$(dirname "$0")/.." && pwd)/time_limit.sh"
work=$(mktemp -d)
xvfb_pid=
stop_pids=
cleanup() {
    for pid in $stop_pids $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# start_xvfb: a 1280x720 screen on the first free display, which Xvfb writes once it takes
# connections (-displayfd); fails when it does not within 20 s.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            cat "$work/xvfb.log" >&2
            echo "Xvfb did not start" >&2
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(cat "$work/display")"
    unset QT_QPA_PLATFORM
}

# launch DATA_HOME PROGRAM...: microseconds from launch to the first paint the program
# reports; fails when it reports none, ends with another code than 0, or runs over 2 minutes.
launch() {
    data_home=$1
    shift
    start=$(date +%s%N)
    painted=$(XDG_DATA_HOME="$data_home" limited 120 "$@" 2>"$work/stderr") || { cat "$work/stderr" >&2; return 1; }
    [ -n "$painted" ] || { echo "$*: no first paint reported" >&2; return 1; }
    echo $(( (painted - start) / 1000 ))
}

# median FILE: the median of the numbers in FILE, one a line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
