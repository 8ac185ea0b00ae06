#!/usr/bin/env bash
# Runs inside xvfb-run, with no window manager: starts the kiosk from its program folder, scans
# a barcode with xdotool, takes screenshots until the test on stdin is content, presses Space
# and reports how the process ended.
# Usage: drive-kiosk.sh PROGRAM_FOLDER BARCODE SCREENSHOT
set -uo pipefail
folder=$1 barcode=$2 shot=$3
echo "x-server-ready"

"$folder/zolvek" &
pid=$!
if ! window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || [[ -z "$window" ]]; then
    echo "no-window"
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "window=$window"
# The kiosk takes the focus itself once it is shown; give it up to 5 s on a busy machine.
for ((try = 0; try < 50; try++)); do
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [[ "$focus" == "$window" ]] && break
    sleep 0.1
done
echo "focus=$focus"

xdotool type --delay 20 "$barcode"
xdotool key Return
# Screenshots until the test, reading them, answers "done" (the look-up and the repaint after
# it take a moment on a busy machine).
for ((try = 0; try < 50; try++)); do
    import -window root "$shot"
    echo "shot-taken"
    read -r reply || break
    [[ "$reply" == "done" ]] && break
    sleep 0.2
done

xdotool key space
started=$(date +%s%N)
while kill -0 "$pid" 2>/dev/null && (($(date +%s%N) - started < 1000000000)); do
    sleep 0.02
done
if kill -0 "$pid" 2>/dev/null; then
    echo "still-running"
    kill "$pid"
    wait "$pid"
    exit 1
fi
wait "$pid"
echo "status=$?"
