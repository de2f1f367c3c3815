# Sourced: mariadb_server_start creates and starts a throw-away MariaDB server in a temporary
# folder, listening on a Unix socket there and on loopback port ORVEL_MARIADB_PORT (a free one by
# default, see orvel_free_port in pg-cluster.sh), with a user `orvel` (password `orvel`) that may create databases, and sets
# ORVEL_MARIADB_CONN (the remote-copy tests run when it is set); mariadb_server_stop stops it
# and removes the folder. MariaDB does not run as root, so as root the server runs as mysql.
# ORVEL_MARIADB_ARGS, when set, gives the server more options (a test's TLS certificate).
# orvel_free_port is pg-cluster.sh's; this file may be sourced alone.
declare -F orvel_free_port >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/pg-cluster.sh"

mariadb_server_start() {
    local port user
    port=${ORVEL_MARIADB_PORT:-$(orvel_free_port)}
    user=$(id -un)
    ORVEL_MARIADB_DIR=$(mktemp -d /tmp/orvel-mariadb.XXXXXX)
    chmod 755 "$ORVEL_MARIADB_DIR"
    if [ "$(id -u)" -eq 0 ]; then
        user=mysql
        chown mysql:mysql "$ORVEL_MARIADB_DIR"
    fi
    local dir=$ORVEL_MARIADB_DIR
    mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" \
        --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2
        return 1
    }
    # The port was free when chosen; another program may take it before the server binds it.
    # Then the server stops at once and, unless the port was given, another free one is tried.
    local attempt pid i up
    for attempt in 1 2 3 4 5; do
        /usr/sbin/mariadbd --no-defaults --user="$user" --datadir="$dir/data" \
            --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --port="$port" \
            --bind-address=127.0.0.1 --skip-name-resolve --log-error="$dir/server.log" \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
            --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --skip-log-bin \
            --max-connections=300 ${ORVEL_MARIADB_ARGS:-} >/dev/null 2>&1 &
        pid=$!
        up=""
        for i in $(seq 1 150); do
            if [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults --socket="$dir/mysqld.sock" \
                -u root -e 'SELECT 1' >/dev/null 2>&1; then
                up=1
                break
            fi
            # Stopped: gone, or a child not yet reaped (which kill -0 would still find).
            [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" == [^Z]* ]] || break
            sleep 0.2
        done
        [ -n "$up" ] && break
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        if [ -n "${ORVEL_MARIADB_PORT:-}" ] || ! grep -qiE 'address already in use|bind on tcp/ip port' "$dir/server.log"; then
            cat "$dir/server.log" >&2
            return 1
        fi
        echo "MariaDB: port $port was taken meanwhile; trying another" >&2
        port=$(orvel_free_port)
    done
    [ -n "$up" ] || { cat "$dir/server.log" >&2; return 1; }
    mariadb --no-defaults --socket="$dir/mysqld.sock" -u root -e "
        CREATE USER 'orvel'@'127.0.0.1' IDENTIFIED BY 'orvel';
        CREATE USER 'orvel'@'localhost' IDENTIFIED BY 'orvel';
        GRANT ALL PRIVILEGES ON *.* TO 'orvel'@'127.0.0.1';
        GRANT ALL PRIVILEGES ON *.* TO 'orvel'@'localhost';" || {
        cat "$dir/server.log" >&2
        return 1
    }
    ORVEL_MARIADB_CONN="Host=127.0.0.1;Port=$port;User=orvel;Password=orvel"
    export ORVEL_MARIADB_DIR ORVEL_MARIADB_CONN
}

mariadb_server_stop() {
    [ -n "${ORVEL_MARIADB_DIR:-}" ] || return 0
    if [ -f "$ORVEL_MARIADB_DIR/mysqld.pid" ]; then
        local pid
        pid=$(cat "$ORVEL_MARIADB_DIR/mysqld.pid")
        kill "$pid" 2>/dev/null || true
        local i
        for i in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$ORVEL_MARIADB_DIR"
    unset ORVEL_MARIADB_DIR ORVEL_MARIADB_CONN
}
