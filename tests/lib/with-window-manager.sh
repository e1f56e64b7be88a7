#!/usr/bin/env bash
# with-window-manager.sh command...: on the current X display, starts openbox,
# waits until it manages the screen (at most 10 s), runs the command, stops
# openbox again and exits with the command's status.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"

openbox >/dev/null 2>&1 &
wm=$!
wait_for 100 wm_ready || echo "with-window-manager: openbox does not manage the screen after 10 s; going on" >&2
"$@"
status=$?
stop_processes "$wm"
exit $status
