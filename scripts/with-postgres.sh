#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster: initdb in a temporary folder as an unprivileged
# user, a server on 127.0.0.1 with a free port (trust for local connections, but a password for the role
# quorvel_password), QUORVEL_TEST_PG set to
# "host/port/user" for the command, and the cluster stopped and removed on exit, whatever happens.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (Debian package postgresql)" >&2; exit 1; }
runas=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    # initdb refuses root; nobody owns the cluster and only reaches its own folder.
    user=nobody
    runas=(runuser -u nobody --)
fi
folder=$(mktemp -d /tmp/quorvel-pg.XXXXXX)
chmod 755 "$folder"
mkdir "$folder/data"
[ ${#runas[@]} -gt 0 ] && chown nobody "$folder" "$folder/data"
stop() {
    "${runas[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${runas[@]}" "$bin/initdb" -D "$folder/data" -U quorvel --auth=trust --encoding=UTF8 --locale=C \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# One role must give its password (tst_serverpassword); the first matching line wins.
"${runas[@]}" sed -i '1i host all quorvel_password 127.0.0.1/32 scram-sha-256' "$folder/data/pg_hba.conf"
"${runas[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $folder -c fsync=off -c max_connections=200" start >/dev/null
export QUORVEL_TEST_PG="127.0.0.1/$port/quorvel"
"$@"
