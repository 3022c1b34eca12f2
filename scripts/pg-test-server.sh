#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests and the benchmark: its own
# cluster in a folder of its own, reached only through a Unix socket in that
# folder (no TCP port), stopped and removed again by "stop".
#
#   scripts/pg-test-server.sh start DIR   start it; DIR/url then holds the
#                                         connection URL, or DIR/unavailable
#                                         says why no server could be started
#   scripts/pg-test-server.sh stop DIR    stop it and remove DIR
#
# PostgreSQL refuses to run as root: when started by root, the cluster
# belongs to the unprivileged user "nobody".
set -uo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 1
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

find_bin() {
  local found
  found=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -n "$found" ] && [ -x "$found/initdb" ]; then
    echo "$found"
  elif command -v initdb >/dev/null 2>&1; then
    dirname "$(command -v initdb)"
  fi
}

unavailable() {
  rm -f "$dir/url"
  echo "$*" > "$dir/unavailable"
  echo "PostgreSQL test server not started: $*" >&2
  # The tests read the reason and skip with it; starting failed is not a test failure.
  exit 0
}

stop_server() {
  local bin
  bin=$(find_bin)
  if [ -n "$bin" ] && [ -f "$data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1
  fi
}

case "$action" in
start)
  stop_server
  rm -rf "$data" "$dir/url" "$dir/unavailable" "$dir/server.log"
  bin=$(find_bin)
  [ -n "$bin" ] || unavailable "initdb was not found (install the Debian package postgresql)"
  if [ "$(id -u)" -eq 0 ]; then
    id nobody >/dev/null 2>&1 || unavailable "the unprivileged user nobody does not exist"
    chown nobody "$dir" || unavailable "cannot hand $dir to the user nobody"
    chmod 755 "$dir"
  fi
  # Trust over the folder's own socket only; one role is always turned away,
  # so that a refused login can be tested without a password anywhere.
  as_owner "$bin/initdb" -D "$data" -U brimora -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
    >"$dir/initdb.log" 2>&1 || unavailable "initdb failed: $(tail -n 3 "$dir/initdb.log" | tr '\n' ' ')"
  printf 'local all brimora_refused reject\nlocal all all trust\n' | as_owner tee "$data/pg_hba.conf" >/dev/null
  as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 30 \
    -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
    start >/dev/null 2>&1 || unavailable "the server did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')"
  as_owner "$bin/psql" -h "$dir" -U brimora -d postgres -qAt -c "CREATE DATABASE brimora" >/dev/null 2>&1 \
    || unavailable "the test database could not be created"
  as_owner "$bin/psql" -h "$dir" -U brimora -d postgres -qAt -c "CREATE ROLE brimora_refused LOGIN" >/dev/null 2>&1
  echo "postgresql:///brimora?host=$dir&user=brimora" > "$dir/url"
  echo "PostgreSQL test server running on $dir"
  ;;
stop)
  stop_server
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 1
  ;;
esac
