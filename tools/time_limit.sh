# Sourced by the benchmark scripts, so that no run can hang.
# limited SECONDS COMMAND...: runs COMMAND, stopped with its children after SECONDS (killed
# 10 s later if still there); then says so and returns timeout's status (124, or 137).
limited() {
    l_limit=$1
    shift
    l_status=0
    timeout -k 10 "$l_limit" "$@" || l_status=$?
    if [ "$l_status" -eq 124 ] || [ "$l_status" -eq 137 ]; then
        echo "$1 did not end within $l_limit s: stopped" >&2
    fi
    return "$l_status"
}
