#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: on SQLite, then on a
# throw-away PostgreSQL cluster this script creates on a Unix socket and removes afterwards.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
start=$(date +%s)
"$root/scripts/build.sh"
echo "Build time: $(( $(date +%s) - start )) s"
jobs=$(nproc)

echo "=== Tests on SQLite"
start=$(date +%s)
(cd "$build" && env -u ORVEL_TEST_PG ctest --output-on-failure -j "$jobs")
echo "SQLite test time: $(( $(date +%s) - start )) s"

echo "=== Tests on PostgreSQL"
source "$root/scripts/pg-cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
start=$(date +%s)
(cd "$build" && ORVEL_TEST_PG="$ORVEL_PG_CONN" ctest --output-on-failure -j "$jobs")
echo "PostgreSQL test time: $(( $(date +%s) - start )) s"
