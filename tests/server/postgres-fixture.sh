#!/usr/bin/env bash
# A throw-away PostgreSQL for the server's tests, in a folder of the build
# tree, reached only through a socket in that folder (no TCP port at all).
#
#   postgres-fixture.sh start DIR     initdb and start; the database is
#                                     "lumivale", user "lumivale", no password
#   postgres-fixture.sh stop DIR      stop and remove the folder
#   postgres-fixture.sh restart DIR   stop and start again, data kept
#   postgres-fixture.sh halt DIR      stop, data kept
#   postgres-fixture.sh resume DIR    start what halt stopped
#
# PostgreSQL refuses to run as root: under root (CI) the server runs as
# "nobody", which owns the folder.
set -euo pipefail
cmd="$1"
dir="$2"
bin="$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "postgres-fixture: PostgreSQL's server is not installed (Debian package postgresql)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

# Under root the server runs as nobody, which must be able to pass through
# every folder above DIR (a build tree in a private temporary folder is not):
# such a folder gets the others' execute bit, nothing more.
reachable_by_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local d
  d="$(dirname "$(realpath -m "$dir")")"
  while [ "$d" != "/" ]; do
    if ! runuser -u nobody -- test -x "$d" 2>/dev/null; then
      echo "postgres-fixture: letting nobody pass through $d (chmod o+x)" >&2
      chmod o+x "$d"
    fi
    d="$(dirname "$d")"
  done
}

pg_start() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir -c max_connections=300 -c fsync=on" start >/dev/null
}

pg_stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m "${1:-fast}" -w -t 60 stop >/dev/null || true
  fi
}

case "$cmd" in
start)
  # A folder left by a run that was killed: its server goes first.
  [ -d "$dir/data" ] && pg_stop immediate
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 700 "$dir"
  reachable_by_owner
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U lumivale --auth=trust -E UTF8 --no-locale >"$dir/initdb.log"
  pg_start
  as_owner "$bin/createdb" -h "$dir" -U lumivale lumivale
  echo "postgres-fixture: running at postgresql:///lumivale?host=$dir&user=lumivale"
  ;;
stop)
  pg_stop fast
  rm -rf "$dir"
  ;;
restart)
  pg_stop fast
  pg_start
  ;;
halt) pg_stop fast ;;
resume) pg_start ;;
*)
  echo "usage: postgres-fixture.sh start|stop|restart|halt|resume DIR" >&2
  exit 2
  ;;
esac
