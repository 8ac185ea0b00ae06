#!/usr/bin/env bash
# Runs inside xvfb-run, with no window manager: starts the kiosk from its program folder and
# takes screenshots at start, just after a key, while still idle, and once the idle time is up.
# Usage: drive-slideshow.sh PROGRAM_FOLDER SHOT_FOLDER
set -uo pipefail
folder=$1 shots=$2
echo "x-server-ready"

"$folder/zolvek" &
pid=$!
finish() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
if ! window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || [[ -z "$window" ]]; then
    echo "no-window"
    finish
    exit 1
fi
echo "window=$window"
# The first slide is due to change five seconds after start; this shot comes well before.
sleep 0.5
import -window root "$shots/start.png"

xdotool key a
sleep 0.5
import -window root "$shots/key.png"
# Seven idle seconds: the counter stands at 8 or less.
sleep 6.5
import -window root "$shots/idle.png"
# Ten idle ticks show the slideshow again, at most ten seconds after the key.
sleep 6
import -window root "$shots/back.png"

xdotool key space
sleep 0.5
finish
echo "done"
