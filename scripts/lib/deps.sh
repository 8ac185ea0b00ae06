# Installs the Debian packages of scripts/packages.txt that are missing; does nothing when all are there.
install_deps() {
    local list="$1/scripts/packages.txt" missing=() pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done <"$list"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}" </dev/null
    fi
    # The demo and the locale tests run under Turkish settings.
    if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
        "${sudo[@]}" sed -i 's/^# *\(tr_TR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^tr_TR.UTF-8 UTF-8' /etc/locale.gen || echo 'tr_TR.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
        "${sudo[@]}" locale-gen </dev/null >/dev/null
    fi
}
