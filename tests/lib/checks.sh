# Shared by the test scripts (source it): PASS/FAIL counting and stopping the
# background processes a script started.

passed=0
failed=0

# check "what" command...: runs the command, prints PASS or FAIL and counts it.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}

# running pid: the process exists and has not exited (an exited child stays a
# zombie until waited for, and kill -0 still reaches a zombie).
running() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# stop_processes pid...: asks each process to stop (SIGTERM), in the order
# given (clients before the server they talk to), allows them 5 seconds in
# all, then kills what is left, so a process stuck on its way out never
# hangs the script. Empty arguments are skipped.
stop_processes() {
    local pid pids=()
    for pid in "$@"; do
        [ -n "$pid" ] && running "$pid" && pids+=("$pid") && kill "$pid" 2>/dev/null
    done
    [ ${#pids[@]} -eq 0 ] && return 0
    for _ in $(seq 1 50); do
        local alive=0
        for pid in "${pids[@]}"; do running "$pid" && alive=1; done
        [ "$alive" -eq 0 ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do
        running "$pid" && echo "process $pid did not stop within 5 s; killed" && kill -KILL "$pid" 2>/dev/null
    done
    wait "${pids[@]}" 2>/dev/null
    return 0
}
