# Sourced by the start-up benchmarks: a scratch folder $work, removed at exit; an Xvfb
# display of the benchmark's own, stopped by its PID at exit; and the helpers below.
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# start_xvfb BASE: a 1280x720 screen on display BASE + (this shell's PID mod 100).
start_xvfb() {
    display=:$(( $1 + $$ % 100 ))
    Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    unset QT_QPA_PLATFORM
    sleep 1
}

# launch DATA_HOME PROGRAM...: microseconds from launch to the first paint the program
# reports; fails when it reports none or ends with another code than 0.
launch() {
    data_home=$1
    shift
    start=$(date +%s%N)
    painted=$(XDG_DATA_HOME="$data_home" "$@" 2>"$work/stderr") || { cat "$work/stderr" >&2; return 1; }
    [ -n "$painted" ] || { echo "$*: no first paint reported" >&2; return 1; }
    echo $(( (painted - start) / 1000 ))
}

# median FILE: the median of the numbers in FILE, one a line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
