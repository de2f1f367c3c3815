#!/usr/bin/env bash
# Start-up time of orvel on SQLite: from process start to the first screen the user sees (the
# login dialog, or the main window when no dialog is shown), over several runs.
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
    "$inst/bin/orvel" "$settings" 2>/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    total=$((total + ms))
    [ "$ms" -lt "$best" ] && best=$ms
done
echo "orvel start-up to the first screen: best ${best} ms, mean $((total / runs)) ms over ${runs} runs"
