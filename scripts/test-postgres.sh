#!/bin/sh
# A throw-away PostgreSQL server for the tests, listening on a Unix socket only.
#   scripts/test-postgres.sh start DIR   initdb into DIR/data (once), start; prints the store
#                                        address the tests use and writes it to DIR/address
#   scripts/test-postgres.sh start-clean DIR
#                                        the same for a run of the tests or benchmarks: a server
#                                        it starts drops the databases that earlier runs left
#   scripts/test-postgres.sh stop DIR    stops it
# VELTRO_PG_EXTRA adds server options (VELTRO_PG_EXTRA="-c log_statement=all" logs every
# statement to server.log in the cluster's folder). The server refuses to run as root, so under
# root it runs as the "postgres" user (or "nobody") in a folder of that user's.
set -eu
command="$1"
dir=$(mkdir -p "$2" && cd "$2" && pwd)
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/postgres" ]; then
    echo "test-postgres: no PostgreSQL server installed (Debian package postgresql)" >&2
    exit 1
fi

as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

owner=$(id -un)
home="$dir"
if [ "$(id -u)" -eq 0 ]; then
    owner=postgres
    id "$owner" >/dev/null 2>&1 || owner=nobody
    # The build folder may sit below folders the server's user cannot enter: the cluster lives
    # in a folder of that user's, named in DIR/home.
    if [ -f "$dir/home" ] && [ -d "$(cat "$dir/home")" ]; then
        home=$(cat "$dir/home")
    else
        home=$(mktemp -d /tmp/veltro-test-postgres.XXXXXX)
        chown "$owner" "$home"
        echo "$home" >"$dir/home"
    fi
fi
data="$home/data"
socket="$home/socket"

case "$command" in
start | start-clean)
    address="postgresql://veltro@/postgres?host=$socket"
    if [ -f "$data/PG_VERSION" ] && as_user "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
        echo "$address" >"$dir/address"
        echo "$address"
        exit 0
    fi
    if [ ! -f "$data/PG_VERSION" ]; then
        as_user mkdir -p "$socket"
        as_user "$bin/initdb" -D "$data" -U veltro --auth=trust --encoding=UTF8 \
            --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
            cat "$dir/initdb.log" >&2
            exit 1
        }
    fi
    as_user "$bin/pg_ctl" -D "$data" -l "$home/server.log" -w -t 60 \
        -o "-k $socket -c listen_addresses= -c fsync=off -c synchronous_commit=off -c max_connections=300 ${VELTRO_PG_EXTRA:-}" \
        start >/dev/null || {
        cat "$home/server.log" >&2
        exit 1
    }
    # The tests and benchmarks make a database each and leave it: a run's server drops those of
    # earlier runs, so the cluster does not grow run by run. (A test that restarts a server of
    # its own keeps its databases.)
    if [ "$command" = start-clean ]; then
        printf '%s\n' "SELECT format('DROP DATABASE %I', datname) FROM pg_database" \
            "WHERE datname ~ '^(t|bench)_[0-9]+_' \\gexec" |
            "$bin/psql" -h "$socket" -U veltro -d postgres -Xq >/dev/null || true
    fi
    echo "$address" >"$dir/address"
    echo "$address"
    ;;
stop)
    if [ -f "$data/postmaster.pid" ]; then
        as_user "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null
    fi
    ;;
*)
    echo "usage: $0 start|start-clean|stop DIR" >&2
    exit 2
    ;;
esac
