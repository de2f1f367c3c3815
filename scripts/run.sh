#!/usr/bin/env bash
# Installs what is missing, builds, installs the programs into a per-user installation
# folder, creates its databases on SQLite on first use (or, when its settings file names a
# PostgreSQL server, makes this workstation's own files), and starts orvel.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
inst="${ORVEL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/orvel}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" orvel brennet
cmake --install "$build" --prefix "$inst" >/dev/null
settings="$inst/bin/Defaultinfo.txt"
if [ ! -f "$settings" ]; then
    lang=1
    case "${LANG:-}" in fr*) lang=2 ;; esac
    printf '[language]\nstr=%s\n\n[pgmdrive]\nstr=%s\n\n[datadrive]\nstr=%s\n' \
        "$lang" "$inst" "$inst" >"$settings"
fi
if grep -qi '^str=Provider=PostgreSQL' "$settings"; then
    # Databases on a PostgreSQL server, installed once by one workstation's brennet: this
    # workstation only makes its own files that are missing (brennet --workstation).
    "$inst/bin/brennet" --headless --workstation "$settings" >/dev/null
elif [ ! -f "$inst/db/torvanik.db" ]; then
    "$inst/bin/brennet" --headless "$settings"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    echo "No display is available to show Orvel's windows."
    echo "To see what a user sees, take pictures on a virtual display:  scripts/screenshots.sh"
    echo "To work in it from another computer, use a VNC display: see \"Looking at the program"
    echo "without a screen\" in README.md."
    exit 1
fi
exec "$inst/bin/orvel" "$settings"
