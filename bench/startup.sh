#!/usr/bin/env bash
# Start-up time of orvel on SQLite: from process start to the first screen the user sees, over
# several runs. The installation is a fresh one, as a new user's: its first screen is the
# first-run setup (on an installation with a company, the login dialog, or the main window when
# no dialog is shown). A run that shows no screen within a minute fails.
# Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-10}"
inst="$(mktemp -d /tmp/orvel-startup.XXXXXX)"
trap 'rm -rf "$inst"' EXIT
cmake --install "$build" --prefix "$inst" >/dev/null
settings="$inst/bin/Defaultinfo.txt"
printf '[language]\nstr=1\n\n[pgmdrive]\nstr=%s\n\n[datadrive]\nstr=%s\n' "$inst" "$inst" >"$settings"
"$inst/bin/brennet" --headless "$settings" >/dev/null
export QT_QPA_PLATFORM=offscreen ORVEL_STARTUP_TIMING=1
best=999999
total=0
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    if ! timeout 60 "$inst/bin/orvel" "$settings" 2>/dev/null; then
        echo "orvel showed no screen within 60 s" >&2
        exit 1
    fi
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    total=$((total + ms))
    [ "$ms" -lt "$best" ] && best=$ms
done
echo "orvel start-up to the first screen: best ${best} ms, mean $((total / runs)) ms over ${runs} runs"
