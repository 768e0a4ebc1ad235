#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the ranking tests, on a free loopback port.
#   pg-cluster.sh start STATE_FILE [durable]   starts it and writes PG_DIR and PG_URL into STATE_FILE
#   pg-cluster.sh stop STATE_FILE              stops it and removes its folder
# The tests' cluster skips fsync (nothing in it needs to outlive the run); "durable" syncs every
# commit, as a real one does and as the SQLite store always does: the bench measures that one.
# PostgreSQL refuses to run as root, so as root the cluster runs as the user nobody.
set -euo pipefail
cmd="${1:?start or stop}"
state="${2:?state file}"
sync="-c fsync=off"
if [ "${3:-}" = durable ]; then sync="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"; fi

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg-cluster: PostgreSQL is not installed (package postgresql, see scripts/deps/test-ranking.txt)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

case "$cmd" in
  start)
    dir="$(mktemp -d /tmp/qf-pg.XXXXXX)"
    [ "$(id -u)" = 0 ] && chown nobody:nogroup "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 30000 ))
      if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
           -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories='' $sync -c max_connections=200" \
           start >/dev/null 2>&1; then
        printf 'PG_DIR=%s\nPG_URL=postgresql://postgres@127.0.0.1:%s/postgres\n' "$dir" "$port" >"$state"
        exit 0
      fi
    done
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    exit 1
    ;;
  stop)
    [ -f "$state" ] || exit 0
    dir="$(sed -n 's/^PG_DIR=//p' "$state")"
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    case "$dir" in /tmp/qf-pg.*) rm -rf "$dir" ;; esac
    rm -f "$state"
    ;;
  *) echo "pg-cluster: start or stop" >&2; exit 2 ;;
esac
