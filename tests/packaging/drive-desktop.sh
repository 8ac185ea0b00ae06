#!/bin/sh
# Runs inside xvfb-run: starts the window through the desktop wrapper of an installed program
# folder, waits for its window, presses Space and reports the wrapper's exit status.
# Usage: drive-desktop.sh PROGRAM_FOLDER
folder=$1
"$folder/zolvek-desktop" &
pid=$!
if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || [ -z "$window" ]; then
    echo "no-window"
    kill "$pid"
    exit 1
fi
echo "window=$window"
xdotool key --window "$window" space
wait "$pid"
echo "status=$?"
