#!/usr/bin/env bash
# Runs inside xvfb-run with a 1366 x 768 screen, for scripts/demo on a machine without a display:
# starts the demo kiosk with the scan log on, takes a screenshot of the first slide, scans each
# barcode, takes a screenshot of what it shows, and ends the kiosk with Space.
# Usage: demo-screens.sh PROGRAM_FOLDER SCREENS_FOLDER BARCODE...
# Then prints the screenshots' paths (1-slideshow.png, then 2-found-BARCODE.png or
# 2-not-found-BARCODE.png and so on, as the kiosk's scan log names the result) and what the
# kiosk wrote to standard error.
set -uo pipefail
folder=$1 screens=$2
shift 2
. "$(dirname "${BASH_SOURCE[0]}")/kiosk.sh"
# The kiosk runs under Turkish settings, ImageMagick must not: it would take "info:" for a file
# name (the dotless i).
convert() { LC_ALL=C command convert "$@"; }
compare() { LC_ALL=C command compare "$@"; }

work=$(mktemp -d)
errors="$work/errors"
: >"$errors"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "demo: $*" >&2
    [[ -s "$errors" ]] && sed 's/^/  kiosk: /' "$errors" >&2
    [[ -n "${kiosk_pid:-}" ]] && kill "$kiosk_pid" 2>/dev/null
    exit 1
}

# The name and price labels: the part of the screen below the barcode box, which changes only
# with a look-up (the idle counter and the box lie above it).
band() {
    convert "$1" -crop 1366x538+0+230 +repage -format '%#' info:
}
band_differs() { # SIGNATURE SHOT
    [[ $(band "$2") != "$1" ]]
}
# Whether the first or the second slide fills the screen (the second is due five seconds after
# start), compared in miniature: the picture is stretched to the slideshow panel, which may miss
# the screen's edge by a few pixels.
miniature() { # PICTURE OUT
    convert "$1" -resize 48x27! "$2"
}
shows_slide() { # SHOT
    local slide distance
    miniature "$1" "$work/shot.ppm" || return 1
    for slide in 1 2; do
        distance=$(compare -metric RMSE "$work/shot.ppm" "$work/slide$slide.ppm" null: 2>&1 |
            sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
        [[ -n "$distance" ]] && awk -v d="$distance" 'BEGIN { exit !(d < 0.04) }' && return 0
    done
    return 1
}
# Screenshots into SHOT until the test (given the shot last) passes, for up to 10 s.
shoot_until() { # SHOT TEST [ARG...]
    local shot=$1 try
    shift
    for ((try = 0; try < 50; try++)); do
        kiosk_shot "$shot" && "$@" "$shot" && return 0
        sleep 0.2
    done
    return 1
}
scan_lines() {
    grep '^scan ' "$errors"
}

for slide in 1 2; do
    miniature "$folder/slayt/$slide.jpg" "$work/slide$slide.ppm" || fail "no slide $slide in $folder/slayt"
done
kiosk_start "$folder" "$errors" || fail "the kiosk's window did not appear"
kiosk_wait_focus || fail "the kiosk did not take the keyboard focus"

shot="$screens/1-slideshow.png"
shoot_until "$shot" shows_slide || fail "the first slide did not show"
shots=("$shot")
before=$(band "$shot")

n=0
for barcode in "$@"; do
    n=$((n + 1))
    kiosk_type "$barcode"
    # The first key brings the price checker over the slideshow: wait for it, so that the next
    # change of the labels is the look-up's.
    if ((n == 1)); then
        shoot_until "$screens/typing.png" band_differs "$before" || fail "the slideshow did not give way"
        before=$(band "$screens/typing.png")
        rm -f "$screens/typing.png"
    fi
    xdotool key Return
    for ((try = 0; try < 200; try++)); do
        (($(scan_lines | wc -l) >= n)) && break
        sleep 0.1
    done
    line=$(scan_lines | sed -n "${n}p")
    [[ -n "$line" ]] || fail "no look-up was logged for $barcode"
    case $line in
    *" result=found "*) state=found ;;
    *" result=not-found "*) state=not-found ;;
    *) fail "the look-up of $barcode failed: $line" ;;
    esac
    shot="$screens/$((n + 1))-$state-$barcode.png"
    shoot_until "$shot" band_differs "$before" || fail "the screen did not change after $barcode"
    shots+=("$shot")
    before=$(band "$shot")
done

kiosk_end || fail "Space did not end the kiosk"
((kiosk_status == 0)) || fail "the kiosk ended with status $kiosk_status"

echo "Screenshots (the slideshow at start, then each scan):"
printf '  %s\n' "${shots[@]}"
echo "What the kiosk wrote to standard error (ZOLVEK_SCAN_LOG=1):"
sed 's/^/  /' "$errors"
