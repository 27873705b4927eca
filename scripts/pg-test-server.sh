#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the test suite, on a loopback port with
# trust authentication for the test role vipdesk_test.
#
#   eval "$(scripts/pg-test-server.sh start DIR [--tls FOLDER])"   # prints the export of VIPDESK_TEST_PG
#   scripts/pg-test-server.sh restart DIR fast|immediate [SECONDS]
#   scripts/pg-test-server.sh stop DIR
#
# DIR must not exist yet (start) and is removed again (stop). Run as root, the
# server runs as the unprivileged user `postgres`. With --tls the server also
# takes TLS connections, with FOLDER/server.crt and server.key, and asks for a
# client certificate signed by FOLDER/ca.crt (without requiring one). restart
# stops the server (fast: sessions are ended; immediate: as in a crash), keeps
# it down for SECONDS (default 0) and starts it again on the same port.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|restart|stop DIR" >&2; exit 2; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$cmd" in
start)
  [ -x "$bin/initdb" ] || { echo "PostgreSQL 15 is not installed ($bin)" >&2; exit 1; }
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  port=$((54000 + RANDOM % 900))
  while ! port_free "$port"; do port=$((port + 1)); done
  as_server "$bin/initdb" -D "$dir/data" -U vipdesk_test --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  options="-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=50"
  if [ "${3:-}" = "--tls" ]; then
    tls="${4:?--tls needs a folder}"
    mkdir -p "$dir/tls"
    cp "$tls/server.crt" "$tls/server.key" "$tls/ca.crt" "$dir/tls/"
    chmod 600 "$dir/tls/server.key"
    [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/tls"
    options="$options -c ssl=on -c ssl_cert_file=$dir/tls/server.crt -c ssl_key_file=$dir/tls/server.key"
    options="$options -c ssl_ca_file=$dir/tls/ca.crt"
  fi
  echo "$options" >"$dir/options"
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$options" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  as_server "$bin/createdb" -h 127.0.0.1 -p "$port" -U vipdesk_test vipdesk_test
  echo "export VIPDESK_TEST_PG='host=127.0.0.1 port=$port dbname=vipdesk_test user=vipdesk_test'"
  ;;
restart)
  mode="${3:-fast}"
  down="${4:-0}"
  as_server "$bin/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null
  sleep "$down"
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$(cat "$dir/options")" start \
    >/dev/null || { tail -20 "$dir/server.log" >&2; exit 1; }
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|restart|stop DIR" >&2
  exit 2
  ;;
esac
