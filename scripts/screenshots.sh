#!/usr/bin/env bash
# Pictures of what a new user sees: builds and installs the programs into a fresh
# installation in a temporary folder (its databases made by brennet from the real scripts and
# default data), starts the installed orvel on a virtual display of 1280x800, and lets it walk
# the first-run setup, the desktop and every built screen in English and in French. The PNG
# files go to the folder given (default: screenshots/run), with pictures.txt listing them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
out="$(realpath -m "${1:-$root/screenshots/run}")"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" orvel brennet
inst="$(mktemp -d "${TMPDIR:-/tmp}/orvel-screens.XXXXXX")"
trap 'rm -rf "$inst"' EXIT
cmake --install "$build" --prefix "$inst" >/dev/null
settings="$inst/bin/Defaultinfo.txt"
printf '[language]\nstr=1\n\n[pgmdrive]\nstr=%s\n\n[datadrive]\nstr=%s\n' "$inst" "$inst" >"$settings"
"$inst/bin/brennet" --headless "$settings"
rm -rf "$out"
mkdir -p "$out"
# The tour ends the program itself; the time limit only guards against a hang.
ORVEL_SCREENSHOT_TOUR="$out" timeout 1200 \
    xvfb-run -a -s "-screen 0 1280x800x24" "$inst/bin/orvel" "$settings"
echo "Pictures in $out:"
ls "$out"
