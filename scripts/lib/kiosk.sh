# Drives the kiosk on an X display with xdotool, with no window manager: starts it from its
# program folder, waits for its window and its keyboard focus, scans, takes screenshots with
# ImageMagick's import, and ends it with Space. Sourced by scripts that run inside xvfb-run.

# kiosk_start FOLDER [ERROR_FILE]: starts FOLDER/zolvek (its standard error appended to
# ERROR_FILE when given) and waits up to 20 s for its window. Sets kiosk_pid and kiosk_window.
kiosk_start() {
    local folder=$1
    if (($# > 1)); then
        "$folder/zolvek" 2>>"$2" &
    else
        "$folder/zolvek" &
    fi
    kiosk_pid=$!
    if ! kiosk_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) ||
        [[ -z "$kiosk_window" ]]; then
        kill "$kiosk_pid" 2>/dev/null
        wait "$kiosk_pid" 2>/dev/null
        return 1
    fi
}

# kiosk_wait_focus: the kiosk takes the focus itself once it is shown; gives it up to 5 s on a
# busy machine. Sets kiosk_focus to the window that has the focus.
kiosk_wait_focus() {
    local try
    for ((try = 0; try < 50; try++)); do
        kiosk_focus=$(xdotool getwindowfocus 2>/dev/null)
        [[ "$kiosk_focus" == "$kiosk_window" ]] && return 0
        sleep 0.1
    done
    return 1
}

# kiosk_type TEXT: types as the scanner does, before its Enter; kiosk_scan BARCODE: with Enter.
kiosk_type() {
    xdotool type --delay 20 "$1"
}
kiosk_scan() {
    kiosk_type "$1"
    xdotool key Return
}

# kiosk_shot FILE: the whole screen. ImageMagick under Turkish settings does not know its own
# lower-case format names (the dotless i), whatever the kiosk runs under.
kiosk_shot() {
    LC_ALL=C import -window root "$1"
}

# kiosk_end: presses Space and gives the process a second to end. Sets kiosk_status to its exit
# status; returns 1 when it was still running and had to be killed.
kiosk_end() {
    xdotool key space
    local started
    started=$(date +%s%N)
    while kill -0 "$kiosk_pid" 2>/dev/null && (($(date +%s%N) - started < 1000000000)); do
        sleep 0.02
    done
    if kill -0 "$kiosk_pid" 2>/dev/null; then
        kill "$kiosk_pid"
        wait "$kiosk_pid"
        kiosk_status=$?
        return 1
    fi
    wait "$kiosk_pid"
    kiosk_status=$?
}
