#!/usr/bin/env bash
# Runs inside xvfb-run, with no window manager: starts the kiosk from its program folder, scans
# a barcode with xdotool, takes screenshots until the test on stdin is content, presses Space
# and reports how the process ended.
# Usage: drive-kiosk.sh PROGRAM_FOLDER BARCODE SCREENSHOT
set -uo pipefail
folder=$1 barcode=$2 shot=$3
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/kiosk.sh"
echo "x-server-ready"

if ! kiosk_start "$folder"; then
    echo "no-window"
    exit 1
fi
echo "window=$kiosk_window"
kiosk_wait_focus
echo "focus=$kiosk_focus"

kiosk_scan "$barcode"
# Screenshots until the test, reading them, answers "done" (the look-up and the repaint after
# it take a moment on a busy machine).
for ((try = 0; try < 50; try++)); do
    kiosk_shot "$shot"
    echo "shot-taken"
    read -r reply || break
    [[ "$reply" == "done" ]] && break
    sleep 0.2
done

if ! kiosk_end; then
    echo "still-running"
    exit 1
fi
echo "status=$kiosk_status"
