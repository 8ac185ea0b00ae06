#!/usr/bin/env bash
# Runs inside xvfb-run, with no window manager: starts the kiosk from its program folder, sends
# its window the close request a window manager sends for Alt+F4, and reports how the process
# ended and whether any process of that program folder is left.
# Usage: drive-close.sh PROGRAM_FOLDER SEND_CLOSE_PROGRAM
set -uo pipefail
folder=$(readlink -f "$1") sendclose=$2
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/kiosk.sh"
echo "x-server-ready"

if ! kiosk_start "$folder"; then
    echo "no-window"
    exit 1
fi
pid=$kiosk_pid window=$kiosk_window
echo "window=$window"
# A scanned character first, so the timers and the price-check panel are in use.
kiosk_type "8"

"$sendclose" "$window" || echo "close-not-sent"
# A hung or hidden process gets 20 s on a busy machine before it counts as left running.
for ((try = 0; try < 200; try++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "still-running"
    kill "$pid"
    wait "$pid"
    exit 1
fi
wait "$pid"
echo "status=$?"
# Any process still running the program of this folder.
left=
for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == "$folder/zolvek" ]] && left+="${proc#/proc/} "
done
echo "left=${left:-none}"
