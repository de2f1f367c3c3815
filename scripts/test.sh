#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: on SQLite and on a throw-away
# PostgreSQL cluster this script creates on a Unix socket and removes afterwards. A throw-away
# MariaDB server (the remote copy's) runs beside it for both runs. With two cores or more the
# two runs overlap. Each phase prints its time, and at the end the CPU seconds of both runs
# and of the PostgreSQL server, and the server connections each test program opened.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
jobs=$(nproc)
run_start=$(date +%s)
phase_start=$run_start
phases=""
phase() { # phase NAME: prints the time since the previous phase ended
    local now
    now=$(date +%s)
    part "$1" $((now - phase_start))
    phase_start=$now
}
part() { # part NAME SECONDS: prints the time of a part of the phase under way
    echo "--- $1: $2 s"
    phases+="$(printf '%-26s %6s s' "$1" "$2")"$'\n'
}
summary() { # the phase times again at the end, so the budget is checked at a glance
    echo "=== Phase times ($jobs cores)"
    printf '%s' "$phases"
    printf '%-26s %6s s\n' "in all" "$(( $(date +%s) - run_start ))"
}

trap summary EXIT
"$root/scripts/install-deps.sh"
phase "dependencies"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
phase "configure"
"$root/scripts/build.sh"
phase "build"

source "$root/scripts/pg-cluster.sh"
source "$root/scripts/mariadb-server.sh"
trap 'pg_cluster_stop; mariadb_server_stop; summary' EXIT
pg_cluster_start
mariadb_server_start
phase "test servers"
logs=$(mktemp -d)
# Each run writes its own time to $logs/<engine>.time and the CPU seconds its processes used to
# $logs/<engine>.cpu, so the side-by-side runs are timed apart. The PostgreSQL server's CPU is
# the cluster's (pg_cluster_cpu): on PostgreSQL the server works more than the test programs.
timed() { # timed ENGINE COMMAND...
    local start rc=0
    start=$(date +%s)
    ( rc=0; "${@:2}" || rc=$?; times >"$logs/$1.times"; exit $rc ) || rc=$?
    echo $(( $(date +%s) - start )) >"$logs/$1.time"
    # The second line of "times": the children's user and system time ("1m2.500s 0m3.250s").
    awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); s += a[1] * 60 + a[2] }
           printf "%.0f\n", s }' "$logs/$1.times" >"$logs/$1.cpu"
    return $rc
}
run_sqlite() { (cd "$build" && env -u ORVEL_TEST_PG ctest --output-on-failure -j "$1"); }
run_pg() { (cd "$build" && ORVEL_TEST_PG="$ORVEL_PG_CONN" ctest --output-on-failure -j "$1"); }
cpu_parts() { # the CPU seconds of both runs and of the server, after the wall times
    part "SQLite tests, CPU" "$(cat "$logs/sqlite.cpu")"
    part "PostgreSQL tests, CPU" "$(cat "$logs/pg.cpu")"
    part "PostgreSQL server, CPU" "$(pg_cluster_cpu)"
    connection_counts
}
# The server connections each test program opened (its CTest entries together), from the
# cluster's log, with its number of tests: each connection costs the server a process of its
# own, most of the server's CPU. The total joins the phase times.
connection_counts() {
    local counts total
    counts=$(pg_cluster_connections)
    total=$(awk '{ s += $2 } END { print s + 0 }' <<<"$counts")
    echo "=== PostgreSQL server connections by test program"
    printf '%-14s %11s %7s %9s\n' program connections tests "a test"
    awk '{ sub(/_[0-9]+of[0-9]+$/, "", $1); n[$1] += $2 } END { for (k in n) print k, n[k] }' \
        <<<"$counts" | sort -k2,2nr | while read -r program n; do
        local tests="" each=""
        if [ -x "$build/$program/${program}_tests" ]; then
            tests=$("$build/$program/${program}_tests" --gtest_list_tests 2>/dev/null |
                grep -c '^  ' || true)
            [ "${tests:-0}" -gt 0 ] && each=$(awk -v n="$n" -v t="$tests" 'BEGIN { printf "%.1f", n / t }')
        fi
        printf '%-14s %11s %7s %9s\n' "$program" "$n" "$tests" "$each"
    done
    phases+="$(printf '%-26s %6s' "PostgreSQL connections" "$total")"$'\n'
}

# Side by side, the PostgreSQL run's waits on its server and the end of each run, where one
# long test program is left, leave room for the other run. With four cores or more each run has
# half of them; with two or three each has them all (on two cores one run after the other took
# 2.2 times as long, and side by side at one job each 1.6 times: docs/architecture.md).
if [ "$jobs" -ge 2 ]; then
    each=$jobs
    [ "$jobs" -ge 4 ] && each=$(( (jobs + 1) / 2 ))
    echo "=== Tests on SQLite and on PostgreSQL, side by side"
    timed sqlite run_sqlite "$each" >"$logs/sqlite.log" 2>&1 &
    sqlite_pid=$!
    pg_rc=0
    timed pg run_pg "$each" >"$logs/pg.log" 2>&1 || pg_rc=$?
    sqlite_rc=0
    wait "$sqlite_pid" || sqlite_rc=$?
    echo "=== Tests on SQLite"
    cat "$logs/sqlite.log"
    echo "=== Tests on PostgreSQL"
    cat "$logs/pg.log"
    part "SQLite tests (beside)" "$(cat "$logs/sqlite.time")"
    part "PostgreSQL tests (beside)" "$(cat "$logs/pg.time")"
    phase "tests on both engines"
else
    echo "=== Tests on SQLite"
    sqlite_rc=0
    timed sqlite run_sqlite "$jobs" || sqlite_rc=$?
    phase "SQLite tests"
    echo "=== Tests on PostgreSQL"
    pg_rc=0
    timed pg run_pg "$jobs" || pg_rc=$?
    phase "PostgreSQL tests"
fi
cpu_parts
rm -rf "$logs"
[ "$sqlite_rc" -eq 0 ] && [ "$pg_rc" -eq 0 ]
