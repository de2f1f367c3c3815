#!/bin/bash
# Rebuilds the databases of an earlier release kept in app/tests/earlier/: the installer of
# commit 5793e29 (the release before schema versions were kept) is built in a folder of its
# own, makes an installation on SQLite and one on PostgreSQL, and the rows of rows.sql are
# written to company 1 of each. Kept: the three SQLite files and a plain SQL dump of the
# three PostgreSQL schemas, compressed. The upgrade test (app/tests/upgrade_test.cpp) brings
# them to the present version and compares them with new ones.
#
#   scripts/make-earlier-databases.sh WORK_FOLDER
set -euo pipefail
RELEASE=5793e29
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
out="$here/app/tests/earlier"

# The earlier installer, from that commit's own sources.
if [ ! -x "$work/build/installer/brennet" ]; then
    rm -rf "$work/src" && mkdir -p "$work/src"
    git -C "$here" archive "$RELEASE" | tar -x -C "$work/src"
    cmake -S "$work/src" -B "$work/build" -G Ninja >/dev/null
    cmake --build "$work/build" -j3 --target brennet
fi

# An installation folder as that release laid it out: its scripts and default data.
layout() { # root connection
    rm -rf "$1" && mkdir -p "$1/bin" "$1/data"
    cp -r "$work/src/sql" "$1/bin/sql"
    cp -r "$work/src/data/DefaultData" "$1/bin/DefaultData"
    cp "$work/src/data/DefaultTaxes.txt" "$1/bin/"
    printf '[language]\nstr=1\n\n[pgmdrive]\nstr=%s\n\n[datadrive]\nstr=%s\n\n[connection]\nstr=%s\n' \
        "$1" "$1" "$2" >"$1/bin/Defaultinfo.txt"
    QT_QPA_PLATFORM=offscreen "$work/build/installer/brennet" --headless "$1/bin/Defaultinfo.txt" >/dev/null
}

# SQLite.
root="$work/sqlite"
layout "$root" "Provider=SQLite;Data Source=$root/db;Initial Catalog=Torvanik"
sqlite3 "$root/db/vorn1.db" <"$out/rows.sql"
for f in torvanik languages vorn1; do
    sqlite3 "$root/db/$f.db" 'PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE; VACUUM;' >/dev/null
    xz -9e -c "$root/db/$f.db" >"$out/$f.db.xz"
done

# PostgreSQL: a throw-away cluster of our own.
source "$here/scripts/pg-cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
port=$(sed -n 's/.*Port=\([0-9]*\).*/\1/p' <<<"$ORVEL_PG_CONN")
user=$(sed -n 's/.*User ID=\([^;]*\).*/\1/p' <<<"$ORVEL_PG_CONN")
psql -q -h "$ORVEL_PG_DIR" -p "$port" -U "$user" -d postgres -c 'CREATE DATABASE earlier'
root="$work/pg"
layout "$root" "Provider=PostgreSQL;Data Source=$ORVEL_PG_DIR;Port=$port;Database=earlier;User ID=$user;Initial Catalog=Torvanik"
psql -q -v ON_ERROR_STOP=1 -h "$ORVEL_PG_DIR" -p "$port" -U "$user" -d earlier \
    -c 'SET search_path TO vorn1, public' -f "$out/rows.sql"
pg_dump -h "$ORVEL_PG_DIR" -p "$port" -U "$user" -d earlier --no-owner --no-privileges \
    --inserts -n torvanik -n languages -n vorn1 |
    sed '/^\\\(un\)\?restrict /d' | xz -9e >"$out/pg.sql.xz" # psql's own commands left out
ls -l "$out"
