#!/usr/bin/env bash
# Boots a minimal Debian (this machine's release, or ZOLVEK_TEST_SUITE's) under its own systemd in
# a systemd-nspawn container, installs the package there and runs zolvek.service as a shop PC
# does, with cage drawing into an Xvfb of the container (its x11 backend) where xdotool types.
# Reports what it saw, one "key=value" or "skip: why" line at a time, for the test to judge. The
# booted tree is removed on every path; the tree as mmdebstrap made it from Debian's mirror is
# cached (a tar file, keyed by its package list) in CACHE.
# Usage: boot-kiosk.sh DEB PROGRAM_FILES CACHE WORK
#   PROGRAM_FILES: a folder whose files (QEL.dll, QEL.key, the database) go to /opt/zolvek.
set -uo pipefail
deb=$1 files=$2 cache=$3 work=$4
barcode=${ZOLVEK_TEST_BARCODE:-8690504012345}
. "$(dirname "${BASH_SOURCE[0]}")/tree.sh"
suite=${ZOLVEK_TEST_SUITE:-$(host_suite)}
[[ -n $suite ]] || skip "this machine's release has no code name in /etc/os-release"

for tool in systemd-nspawn mmdebstrap nsenter dpkg-deb sha256sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (packages systemd-container, mmdebstrap)"
done
[[ $(id -u) -eq 0 ]] || skip "booting a container with systemd-nspawn needs root"

# What the tree holds: the package's dependencies (the first of each set of alternatives), the
# init system, and the test's display and typing tools. mesa-utils: OpenGL on llvmpipe; x11-apps:
# xwd, for a screenshot.
depends=$(dpkg-deb --field "$deb" Depends) || fail "cannot read the package's dependencies"
packages=$(printf '%s\n' "$depends" | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/[[:space:]]//g' |
    grep -v '^$' | sort -u | tr '\n' ',')
packages+="systemd-sysv,dbus,xvfb,xdotool,mesa-utils,x11-apps"
mapfile -t sources < <(debian_sources "$suite")
tree_options=()
cached_tree "$cache" "$suite-boot" "$packages" "${sources[@]}"
tarball=$tree_tar
say "suite=$suite"

mkdir -p "$work" || fail "cannot create $work"
root=$work/root.$$
console=$work/console.$$.log
nspawn_pid=
leader=
alive() { kill -0 "$1" 2>/dev/null; }
# Waits up to $2 tenths of a second for process $1 to end.
await_end() {
    local i
    for ((i = 0; i < $2; i++)); do
        alive "$1" || return 0
        sleep 0.1
    done
    return 1
}
cleanup() {
    if [[ -n $nspawn_pid ]] && alive "$nspawn_pid"; then
        # SIGTERM asks the container's systemd to power off; then it is killed.
        kill -TERM "$nspawn_pid" 2>/dev/null
        if ! await_end "$nspawn_pid" 300; then
            [[ -n $leader ]] && kill -KILL "$leader" 2>/dev/null
            kill -KILL "$nspawn_pid" 2>/dev/null
            await_end "$nspawn_pid" 100
        fi
    fi
    rm -rf --one-file-system "$root"
    rm -f "$console"
    [[ -e $root ]] && say "error: the container tree $root could not be removed"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

unpack_tree "$tarball" "$work"
cp "$deb" "$root/root/zolvek.deb" && mkdir -p "$root/root/program" && cp -a "$files"/. "$root/root/program/" ||
    fail "cannot copy into the container tree"

# The test's display: an Xvfb, ready once its socket is there. cage reaches it through the
# abstract socket, as its own /tmp is private.
cat >"$root/etc/systemd/system/test-display.service" <<'EOF'
[Service]
ExecStart=/usr/bin/Xvfb :5 -screen 0 1024x768x24 -nolisten tcp
ExecStartPost=/bin/sh -c 'while [ ! -S /tmp/.X11-unix/X5 ]; do sleep 0.1; done'
EOF
# Only what a container lacks is changed: it has no virtual terminals and no display devices.
mkdir -p "$root/etc/systemd/system/zolvek.service.d"
cat >"$root/etc/systemd/system/zolvek.service.d/test.conf" <<'EOF'
[Unit]
ConditionPathExists=
Wants=test-display.service
After=test-display.service
[Service]
StandardInput=null
TTYReset=no
TTYVHangup=no
TTYVTDisallocate=no
Environment=WLR_BACKENDS=x11 DISPLAY=:5
EOF

# bpf(): the container's systemd attaches the units' IP address filters with it.
SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn --quiet --directory="$root" --boot --register=no \
    --keep-unit --private-network --system-call-filter=bpf --console=pipe </dev/null >"$console" 2>&1 &
nspawn_pid=$!
for ((i = 0; i < 100; i++)); do
    leader=$(cat "/proc/$nspawn_pid/task/$nspawn_pid/children" 2>/dev/null | awk '{print $1}')
    [[ -n $leader ]] && break
    kill -0 "$nspawn_pid" 2>/dev/null || break
    sleep 0.1
done
inside() {
    nsenter --target "$leader" --all -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
booted=
# Until its systemd answers on its bus and has finished starting up, for at most two minutes.
boot_end=$((SECONDS + 120))
while ((SECONDS < boot_end)); do
    [[ -n $leader ]] && alive "$nspawn_pid" || break
    booted=$(timeout $((boot_end - SECONDS + 1)) nsenter --target "$leader" --all -- \
        systemctl is-system-running --wait 2>&1)
    [[ $booted == running || $booted == degraded ]] && break
    sleep 1
done
if [[ $booted != running && $booted != degraded ]]; then
    skip "systemd-nspawn could not boot a container here (${booted:-no init}): $(tail -n 20 "$console")"
fi
say "booted=$booted"
say "release=$(inside sh -c '. /etc/os-release && echo "$VERSION_CODENAME"')"

# Installed as on a shop PC: dpkg with the dependencies already there, then the shop's files.
install_log=$(inside dpkg -i /root/zolvek.deb 2>&1) || fail "dpkg -i failed: $install_log"
inside sh -c 'cp /root/program/* /opt/zolvek/ && chown zolvek: /opt/zolvek/QEL.key && chmod 0600 /opt/zolvek/QEL.key' ||
    fail "cannot lay out the shop's files"
inside systemctl daemon-reload
# The kiosk's locale, as the README has a shop generate it where a minimal install lacks it.
inside sh -c "sed -i 's/^# *\(tr_TR.UTF-8 UTF-8\)/\1/' /etc/locale.gen && locale-gen >/dev/null" ||
    fail "cannot generate tr_TR.UTF-8"

count() { # processes in the container running this executable
    inside sh -c "n=0; for e in /proc/[0-9]*/exe; do [ \"\$(readlink \$e)\" = $1 ] && n=\$((n+1)); done; echo \$n"
}
window_pid() {
    inside sh -c 'for e in /proc/[0-9]*/exe; do [ "$(readlink $e)" = /opt/zolvek/zolvek ] && { p=${e#/proc/}; echo ${p%/exe}; }; done' | head -n1
}
prop() { inside systemctl show -P "$1" zolvek.service; }
wait_window() { # until a window runs, or 60 s
    for ((i = 0; i < 600; i++)); do
        [[ $(count /opt/zolvek/zolvek) -ge 1 ]] && return 0
        sleep 0.1
    done
    return 1
}
# Types the barcode until the journal shows it answered, or 60 s, and prints the line. With no
# argument it reads the journal with the README's command, journalctl -u zolvek; else only
# since the time given.
scan() {
    local since=(${1:+--since "$1"})
    inside env DISPLAY=:5 xdotool mousemove 512 384
    for ((i = 0; i < 20; i++)); do
        inside env DISPLAY=:5 xdotool type --delay 30 "$barcode"
        inside env DISPLAY=:5 xdotool key Return
        sleep 1
        inside journalctl -u zolvek "${since[@]}" | grep -o "scan barcode=\"$barcode\".*" && return 0
        sleep 2
    done
    return 1
}

prop_of() { inside systemctl show -P "$2" "$1"; }
# Runs a command once in the kiosk's own sandbox: a copy NAME.service of the unit as installed
# (with the test's drop-in) whose ExecStart= is COMMAND, plus further [Service] lines; prints the
# main process's status, then its output in the journal on one line.
sandboxed() {
    local name=$1 command=$2 extra=$3 units=$root/etc/systemd/system
    sed -e "s|^ExecStart=.*|ExecStart=$command|" -e 's/^Restart=.*/Restart=no/' \
        "$root/lib/systemd/system/zolvek.service" >"$units/$name.service"
    mkdir -p "$units/$name.service.d"
    cp "$units/zolvek.service.d/test.conf" "$units/$name.service.d/"
    printf '[Service]\n%s\n' "$extra" >"$units/$name.service.d/extra.conf"
    inside systemctl daemon-reload
    inside systemctl start --wait "$name.service"
    printf '%s %s' "$(prop_of "$name.service" ExecMainStatus)" "$(inside journalctl -u "$name" -o cat | tr '\n' ' ')"
}

# seatd's socket, as the kiosk's sandbox sees it (status 0: the kiosk user may connect). Each
# copy shares the kiosk's runtime folder, which goes when the copy ends: none runs beside it.
seat=$(sandboxed zolvek-seat "/usr/bin/test -S /run/seatd.sock -a -w /run/seatd.sock" "")
say "seat-socket-writable=$([[ ${seat%% *} == 0 ]] && echo yes || echo "no: $seat")"

started=$(inside date '+%Y-%m-%d %H:%M:%S')
inside systemctl start zolvek.service
wait_window || say "window=none"
say "state-started=$(prop ActiveState)"
# The README's command, as an installer types it.
say "scan-log=$(scan | head -n1)"
# cage and the window in the unit's own cgroup (where stop, the journal and the limits reach):
# how many of each run elsewhere.
unit_cgroup=$(prop ControlGroup)
outside() {
    inside sh -c "n=0; for e in /proc/[0-9]*/exe; do [ \"\$(readlink \$e)\" = $1 ] || continue
        d=\${e%/exe}; grep -qx '0::$unit_cgroup' \$d/cgroup || n=\$((n+1)); done; echo \$n"
}
say "cgroup $unit_cgroup cage=$(count /usr/bin/cage) window=$(count /opt/zolvek/zolvek) cage-outside=$(outside /usr/bin/cage) window-outside=$(outside /opt/zolvek/zolvek)"
# Written by the window itself, not by systemd about the unit.
say "scan-log-of-unit=$(inside journalctl _SYSTEMD_UNIT=zolvek.service --since "$started" -o cat | grep -m1 -F "scan barcode=\"$barcode\"")"

inside systemctl restart zolvek.service
wait_window
sleep 2
say "after-restart cage=$(count /usr/bin/cage) window=$(count /opt/zolvek/zolvek)"

restarts=$(prop NRestarts)
old=$(window_pid)
inside sh -c "kill -KILL $old"
for ((i = 0; i < 200; i++)); do
    new=$(window_pid)
    [[ -n $new && $new != "$old" ]] && break
    sleep 0.1
done
say "after-kill restarts=$(($(prop NRestarts) - restarts)) window-changed=$([[ -n $new && $new != "$old" ]] && echo yes || echo no) state=$(prop ActiveState)"

# Space ends the window; the kiosk comes back by itself.
sleep 3 # until the new window takes keys
restarts=$(prop NRestarts)
before=$(prop ActiveState)
old=$(window_pid)
inside env DISPLAY=:5 xdotool mousemove 512 384 key space
for ((i = 0; i < 300; i++)); do
    new=$(window_pid)
    [[ -n $new && $new != "$old" ]] && break
    sleep 0.1
done
say "after-space before=$before restarts=$(($(prop NRestarts) - restarts)) window-changed=$([[ -n $new && $new != "$old" ]] && echo yes || echo no) state=$(prop ActiveState) cage=$(count /usr/bin/cage) window=$(count /opt/zolvek/zolvek)"

# A Code 128 value with letters and signs, typed as a scanner types it: key positions of a US
# keyboard (Xvfb's keymap, which xdotool types through). The PC is set to a Turkish layout; the
# kiosk's own setting (us) must decide what cage makes of the keys. Then, with the setting
# itself turned to tr, the same keys must come out otherwise: the setting is what reaches cage.
# Types $1 and Return once; prints the first scan line logged after that.
type_value() {
    local mark
    mark=$(inside date +%s)
    sleep 1.1 # --since has whole seconds: only lines of the seconds after the mark
    inside env DISPLAY=:5 xdotool type --delay 30 "$1"
    inside env DISPLAY=:5 xdotool key Return
    for ((i = 0; i < 100; i++)); do
        line=$(inside journalctl -u zolvek --since "@$((mark + 1))" -o cat | grep -m1 -o 'scan barcode=.*')
        [[ -n $line ]] && { printf '%s\n' "$line"; return 0; }
        sleep 0.3
    done
    return 1
}
code128=${ZOLVEK_TEST_CODE128:-ZOLVEK-128/ia.q[x]}
printf '[Service]\nEnvironment=XKB_DEFAULT_LAYOUT=tr XKB_DEFAULT_VARIANT=f\n' \
    >"$root/etc/systemd/system/zolvek.service.d/turkish-pc.conf"
inside systemctl daemon-reload
for layout in us tr; do
    inside sed -i "s/^ZOLVEK_KEYBOARD_LAYOUT=.*/ZOLVEK_KEYBOARD_LAYOUT=$layout/" /etc/default/zolvek
    started=$(inside date '+%Y-%m-%d %H:%M:%S')
    inside systemctl restart zolvek.service
    wait_window
    scan "$started" >/dev/null || say "window=no-keys"
    say "code128-$layout=$(type_value "$code128")"
done
inside sed -i 's/^ZOLVEK_KEYBOARD_LAYOUT=.*/ZOLVEK_KEYBOARD_LAYOUT=us/' /etc/default/zolvek
rm "$root/etc/systemd/system/zolvek.service.d/turkish-pc.conf"
inside systemctl daemon-reload

sleep 2
restarts=$(prop NRestarts)
t0=$(date +%s%N)
inside systemctl stop zolvek.service
t1=$(date +%s%N)
say "after-stop cage=$(count /usr/bin/cage) window=$(count /opt/zolvek/zolvek) state=$(prop ActiveState) result=$(prop Result) ms=$(((t1 - t0) / 1000000))"
sleep 4 # twice RestartSec: a restart would have come by now
say "after-stop-wait state=$(prop ActiveState) restarts=$(($(prop NRestarts) - restarts)) cage=$(count /usr/bin/cage) window=$(count /opt/zolvek/zolvek)"

# OpenGL on llvmpipe in the kiosk's sandbox: glxgears for five seconds (status 124: still
# drawing when timeout ended it); then the same under MemoryDenyWriteExecute=.
gl=$(sandboxed zolvek-gl "/usr/bin/timeout 5 /usr/bin/glxgears -info" \
    "Environment=LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe")
say "llvmpipe-status=${gl%% *} renderer=$(grep -o 'GL_RENDERER *= *llvmpipe' <<<"$gl" | grep -o llvmpipe)"
gl=$(sandboxed zolvek-gl-mdwe "/usr/bin/timeout 5 /usr/bin/glxgears -info" \
    "Environment=LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
MemoryDenyWriteExecute=yes")
say "llvmpipe-status-mdwe=${gl%% *}"

# The README's advice for a database file: IPAddressDeny=any. First that the filter bites here
# (a connection to a closed port of the loopback, refused at once without it, gets no answer
# in three seconds: status 124), then the kiosk under it.
net=$(sandboxed zolvek-net "/usr/bin/timeout 3 /bin/bash -c 'exec 3<>/dev/tcp/127.0.0.1/9'" "IPAddressDeny=any")
say "ip-denied-connect=${net%% *}"
printf '[Service]\nIPAddressDeny=any\n' >"$root/etc/systemd/system/zolvek.service.d/no-network.conf"
inside systemctl daemon-reload
started=$(inside date '+%Y-%m-%d %H:%M:%S')
inside systemctl start zolvek.service
wait_window
say "scan-log-without-network=$(scan "$started" | head -n1)"
inside systemctl stop zolvek.service
rm "$root/etc/systemd/system/zolvek.service.d/no-network.conf"
inside systemctl daemon-reload

# A portrait screen, set as the README has it: ZOLVEK_ROTATION=90 in /etc/default/zolvek. The
# turn cage's output reports (wlr-randr, as the kiosk user), and a screenshot of the X screen
# once the product shows, in the work folder as PNG, for the test to read.
sed -i 's/^ZOLVEK_ROTATION=.*/ZOLVEK_ROTATION=90/' "$root/etc/default/zolvek"
started=$(inside date '+%Y-%m-%d %H:%M:%S')
inside systemctl start zolvek.service
wait_window
say "scan-log-rotated=$(scan "$started" | head -n1)"
inside env DISPLAY=:5 xwd -root -silent >"$work/rotated.$$.xwd"
rm -f "$work/rotated.png"
convert "xwd:$work/rotated.$$.xwd" "$work/rotated.png" 2>/dev/null && say "rotated-screenshot=$work/rotated.png"
rm -f "$work/rotated.$$.xwd"
socket=$(inside sh -c 'for s in /run/zolvek/wayland-*; do case $s in *.lock) ;; *) echo "${s##*/}"; break ;; esac; done')
say "rotated-transform=$(inside runuser -u zolvek -- env XDG_RUNTIME_DIR=/run/zolvek WAYLAND_DISPLAY="$socket" wlr-randr |
    sed -n 's/^ *Transform: *//p' | head -n1)"
inside systemctl stop zolvek.service
sed -i 's/^ZOLVEK_ROTATION=.*/ZOLVEK_ROTATION=0/' "$root/etc/default/zolvek"

say "exposure=$(inside systemd-analyze security zolvek.service 2>&1 | sed -n 's/.*Overall exposure level for zolvek.service: \([0-9.]*\).*/\1/p')"
exit 0
