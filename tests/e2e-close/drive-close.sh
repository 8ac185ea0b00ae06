#!/usr/bin/env bash
# Runs inside xvfb-run, with no window manager: starts the kiosk from its program folder, sends
# its window the close request a window manager sends for Alt+F4, and reports how the process
# ended and whether any process of that program folder is left.
# Usage: drive-close.sh PROGRAM_FOLDER SEND_CLOSE_PROGRAM
set -uo pipefail
folder=$(readlink -f "$1") sendclose=$2
echo "x-server-ready"

"$folder/zolvek" &
pid=$!
if ! window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || [[ -z "$window" ]]; then
    echo "no-window"
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "window=$window"
# A scanned character first, so the timers and the price-check panel are in use.
xdotool type --delay 20 "8"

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
