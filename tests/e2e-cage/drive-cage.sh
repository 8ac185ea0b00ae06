#!/usr/bin/env bash
# Runs inside xvfb-run: starts the installed kiosk wrapper of a program folder as the given user,
# under cage on wlroots' X11 backend (cage's window on the virtual X screen), takes screenshots of
# the X screen until the test on stdin is content, scans a barcode with xdotool, ends the kiosk
# with Space and reports the wrapper's exit status.
# Usage: drive-cage.sh PROGRAM_FOLDER USER RUNTIME_FOLDER BARCODE SHOT_PREFIX
set -uo pipefail
folder=$1 user=$2 runtime=$3 barcode=$4 shot=$5
echo "x-server-ready"

# The X server's cookie, readable for the kiosk user alone.
install -m 600 -o "$user" "$XAUTHORITY" "$runtime/Xauthority" || exit 1
run_as=()
[[ $(id -un) != "$user" ]] && run_as=(runuser -u "$user" --)
# As the unit starts it: a clean environment, the kiosk's own runtime folder, locale and rotation
# (ZOLVEK_ROTATION, as /etc/default/zolvek gives it); Qt
# picks its platform as the wrapper tells it.
"${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    DISPLAY="$DISPLAY" XAUTHORITY="$runtime/Xauthority" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 LANG=tr_TR.UTF-8 QT_LOGGING_RULES=qt.qpa.wayland=true \
    ZOLVEK_ROTATION="${ZOLVEK_ROTATION:-0}" \
    "$folder/zolvek-kiosk" &
kiosk=$!
echo "started"

# shots NAME: screenshots until the test answers "done" (or gives up).
shots() {
    local try reply
    for ((try = 0; try < 100; try++)); do
        kill -0 "$kiosk" 2>/dev/null || return 1
        LC_ALL=C import -window root "$shot-$1.png" 2>/dev/null && echo "shot=$1"
        read -r reply || return 1
        [[ "$reply" == "done" ]] && return 0
        sleep 0.2
    done
    return 1
}

if shots start; then
    # No window manager: the keyboard goes to the window under the pointer, cage's.
    xdotool mousemove 512 384
    xdotool type --delay 20 "$barcode"
    xdotool key Return
    shots found
fi
xdotool key space
for ((try = 0; try < 100; try++)); do
    kill -0 "$kiosk" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$kiosk" 2>/dev/null; then
    echo "still-running"
    kill "$kiosk"
fi
wait "$kiosk"
echo "status=$?"
