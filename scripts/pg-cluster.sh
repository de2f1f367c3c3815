# Sourced: pg_cluster_start creates and starts a throw-away PostgreSQL cluster listening
# only on a Unix socket in a temporary folder and sets ORVEL_PG_CONN, and ORVEL_TEST_TEMPLATES
# to a folder inside it where the test programs share their template installations (on either
# engine); pg_cluster_stop stops it and removes the folder with the templates. PostgreSQL refuses to run as root, so as root the
# cluster belongs to the postgres user.
pg_bin() {
    local d
    d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
    echo "$d"
}

pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A free loopback port: random in 20000-59999, taken when nothing answers on it. Two test runs
# on one machine thus never ask for the same port (the cluster listens on its socket only, but
# the port names the socket and keys the shared memory).
orvel_free_port() {
    local p i
    for i in $(seq 1 100); do
        p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            echo "$p"
            return 0
        fi
    done
    echo "no free port found" >&2
    return 1
}

pg_cluster_start() {
    local bin port
    bin=$(pg_bin)
    port=${ORVEL_PG_PORT:-$(orvel_free_port)}
    ORVEL_PG_DIR=$(mktemp -d /tmp/orvel-pg.XXXXXX)
    chmod 755 "$ORVEL_PG_DIR"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$ORVEL_PG_DIR"
    local user=postgres
    [ "$(id -u)" -ne 0 ] && user=$(id -un)
    pg_as_owner "$bin/initdb" -D "$ORVEL_PG_DIR/data" -U "$user" --auth=trust -E UTF8 \
        --locale=C.UTF-8 >"$ORVEL_PG_DIR/initdb.log" 2>&1
    # A throw-away cluster: nothing it writes must survive a crash, so it neither syncs nor
    # waits for its log at commit, nor logs whole pages after a checkpoint, and logs no more
    # than a crash needs (no replication). Its databases live minutes: no autovacuum (its
    # workers are processes of their own, each warming its caches in every database it
    # visits) and no table statistics counted for it. It logs each connection with its
    # application name (pg_cluster_connections counts them) and each statement that makes or
    # changes a database's objects (pg_cluster_databases counts the databases made).
    pg_as_owner "$bin/pg_ctl" -D "$ORVEL_PG_DIR/data" -l "$ORVEL_PG_DIR/server.log" -w \
        -o "-k $ORVEL_PG_DIR -c listen_addresses='' -p $port -c fsync=off -c max_connections=200 -c synchronous_commit=off -c full_page_writes=off -c wal_level=minimal -c max_wal_senders=0 -c autovacuum=off -c track_counts=off -c jit=off -c log_connections=on -c log_statement=ddl ${ORVEL_PG_OPTIONS:-}" \
        start >/dev/null
    ORVEL_PG_CONN="Provider=PostgreSQL;Data Source=$ORVEL_PG_DIR;Port=$port;Database=postgres;User ID=$user"
    ORVEL_TEST_TEMPLATES="$ORVEL_PG_DIR/templates"
    export ORVEL_PG_DIR ORVEL_PG_CONN ORVEL_TEST_TEMPLATES
}

# The CPU seconds the cluster's processes have used so far: the postmaster's own, its ended
# children's (the connections' processes once they closed) and its running children's.
# Read it before pg_cluster_stop.
pg_cluster_cpu() {
    [ -n "${ORVEL_PG_DIR:-}" ] || return 0
    local pid ticks child total=0
    pid=$(head -n 1 "$ORVEL_PG_DIR/data/postmaster.pid" 2>/dev/null) || return 0
    ticks=$(getconf CLK_TCK)
    # Fields after the command's closing parenthesis: utime, stime, cutime, cstime are 12-15.
    total=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 + $14 + $15 }' "/proc/$pid/stat")
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        total=$((total + $(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$child/stat" 2>/dev/null || echo 0)))
    done
    awk -v t="$total" -v h="$ticks" 'BEGIN { printf "%.0f\n", t / h }'
}

# The connections the cluster has accepted so far, by application name (a test program's
# CTest entry sets PGAPPNAME to its name, which the client library sends): "NAME COUNT" lines,
# the most first; "-" for connections that gave none. Read it before pg_cluster_stop.
pg_cluster_connections() {
    [ -n "${ORVEL_PG_DIR:-}" ] || return 0
    awk '/connection authorized:/ {
            name = "-"
            if (match($0, /application_name=[^ ]+/)) name = substr($0, RSTART + 17, RLENGTH - 17)
            n[name]++
         }
         END { for (k in n) print k, n[k] }' "$ORVEL_PG_DIR/server.log" | sort -k2,2nr -k1,1
}

# The databases the cluster has made so far (CREATE DATABASE statements). Read it before
# pg_cluster_stop.
pg_cluster_databases() {
    [ -n "${ORVEL_PG_DIR:-}" ] || return 0
    grep -c 'statement: CREATE DATABASE' "$ORVEL_PG_DIR/server.log"
}

pg_cluster_stop() {
    [ -n "${ORVEL_PG_DIR:-}" ] || return 0
    local bin
    bin=$(pg_bin)
    pg_as_owner "$bin/pg_ctl" -D "$ORVEL_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$ORVEL_PG_DIR"
    unset ORVEL_PG_DIR ORVEL_TEST_TEMPLATES
}
