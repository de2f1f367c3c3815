#!/usr/bin/env bash
# Configures (once) and builds the project into build/ (or $ORVEL_BUILD_DIR).
# With arguments, builds only those targets (scripts/run.sh builds only the programs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" "${targets[@]}" -- -k 0
