#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing; quiet when all are there.
# When another program (an apt-get, unattended upgrades) holds the package lock, waits for it
# up to ORVEL_APT_LOCK_WAIT seconds in all (600 by default) instead of failing at once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
deadline=$(( $(date +%s) + ${ORVEL_APT_LOCK_WAIT:-600} ))

# apt_get ARGS...: apt-get ARGS, waiting for the package lock until the deadline. apt-get itself
# waits for dpkg's lock (DPkg::Lock::Timeout); the lock of the package lists, which
# `apt-get update` takes, is waited for here by trying again. Other failures are shown at once.
apt_get() {
    local out rc left said=""
    while :; do
        left=$(( deadline - $(date +%s) ))
        [ "$left" -gt 0 ] || left=0
        rc=0
        out=$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" \
            "$@" 2>&1) || rc=$?
        [ "$rc" -eq 0 ] && return 0
        if grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg' <<<"$out" &&
            [ "$(date +%s)" -lt "$deadline" ]; then
            [ -n "$said" ] || echo "Waiting for another program to release the package lock..."
            said=1
            sleep 3
            continue
        fi
        printf '%s\n' "$out" >&2
        return "$rc"
    done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
