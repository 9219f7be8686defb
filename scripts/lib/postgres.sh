# Starts a throwaway PostgreSQL cluster on a free loopback port for the tests and stops it
# when the calling script exits. A port that another run binds first makes the start fail, and
# the start is then tried again on another port, so runs side by side never share a server.
# Exports ISCI_PG_HOST, ISCI_PG_PORT, ISCI_PG_DATABASE, ISCI_PG_USER, ISCI_PG_PASSWORD for the
# fixture login, ISCI_PG_OTHER_DATABASE (a second database of that login made from the first,
# for searches of several databases) and ISCI_PG_CTL to stop and start it.

# Clean-up to run when the calling script exits, last registered first. One EXIT trap runs
# them all, so each helper that starts something registers here instead of setting the trap.
ISCI_EXIT_HANDLERS=()
isci_on_exit() {
  ISCI_EXIT_HANDLERS+=("$1")
  trap isci_run_exit_handlers EXIT
}

isci_run_exit_handlers() {
  local i
  for ((i = ${#ISCI_EXIT_HANDLERS[@]} - 1; i >= 0; i--)); do
    ${ISCI_EXIT_HANDLERS[i]} || true
  done
}

isci_pg_bin() {
  ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1
}

# A port to try: random, so that runs started together seldom try the same one, and below
# Linux's range for outgoing connections (32768 and up), which could take it at any moment.
isci_random_port() {
  echo $((20000 + RANDOM % 12000))
}

isci_start_postgres() {
  local bin
  bin=$(isci_pg_bin)
  [ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  ISCI_PG_DIR=$(mktemp -d /tmp/isci-pg.XXXXXX)
  chmod 755 "$ISCI_PG_DIR"
  # The server refuses to run as root, so it runs as an unprivileged user when we are root.
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    local runas=postgres
    id "$runas" >/dev/null 2>&1 || runas=nobody
    chown "$runas" "$ISCI_PG_DIR"
    as=(runuser -u "$runas" --)
  fi
  ISCI_PG_ADMIN=("${as[@]}" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$ISCI_PG_DIR" -U postgres)
  export ISCI_PG_HOST=127.0.0.1
  export ISCI_PG_PORT
  export ISCI_PG_DATABASE=isci_test
  export ISCI_PG_OTHER_DATABASE=isci_other
  export ISCI_PG_USER=isci
  export ISCI_PG_PASSWORD
  ISCI_PG_PASSWORD="pw-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  export ISCI_PG_CTL

  "${as[@]}" "$bin/initdb" -D "$ISCI_PG_DIR/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$ISCI_PG_DIR/initdb.log" 2>&1 ||
    { cat "$ISCI_PG_DIR/initdb.log" >&2; return 1; }
  isci_on_exit isci_stop_postgres
  # No port is reserved between choosing it and the server's bind: a failed bind is the sign
  # that another run was quicker, and the next try takes another port.
  local try
  for try in $(seq 20); do
    ISCI_PG_PORT=$(isci_random_port)
    ISCI_PG_CTL="${as[*]} $bin/pg_ctl -D $ISCI_PG_DIR/data -l $ISCI_PG_DIR/log -w -o '-p $ISCI_PG_PORT -k $ISCI_PG_DIR -c listen_addresses=127.0.0.1'"
    rm -f "$ISCI_PG_DIR/log"  # the server's user writes it anew; root's would be closed to it
    eval "$ISCI_PG_CTL start" >/dev/null 2>&1 && break
    if ! grep -q "could not bind\|could not create any TCP/IP sockets" "$ISCI_PG_DIR/log"; then
      cat "$ISCI_PG_DIR/log" >&2
      return 1
    fi
    echo "port $ISCI_PG_PORT is taken; trying another" >&2
    ISCI_PG_PORT=""
  done
  [ -n "$ISCI_PG_PORT" ] || { echo "no free port for PostgreSQL after 20 tries" >&2; return 1; }

  local psql=(isci_pg_admin)
  # CREATEROLE: the tests make logins whose names and passwords hold what a connection string
  # gives a meaning, and log in with them.
  "${psql[@]}" -d postgres \
    -c "create role $ISCI_PG_USER login createrole password '$ISCI_PG_PASSWORD'" \
    -c "create database $ISCI_PG_DATABASE owner $ISCI_PG_USER encoding 'UTF8'"
  # text + text lets the default key expression, written for SQL Server, run unchanged.
  "${psql[@]}" -d "$ISCI_PG_DATABASE" \
    -c "create operator + (leftarg = text, rightarg = text, function = textcat)"
  "${psql[@]}" -d postgres -c \
    "create database $ISCI_PG_OTHER_DATABASE owner $ISCI_PG_USER template $ISCI_PG_DATABASE"
  echo "PostgreSQL test server on 127.0.0.1:$ISCI_PG_PORT ($ISCI_PG_DIR)"
}

# Runs psql as the cluster's superuser: isci_pg_admin -d DATABASE -c SQL ...
isci_pg_admin() {
  "${ISCI_PG_ADMIN[@]}" -p "$ISCI_PG_PORT" "$@"
}

isci_stop_postgres() {
  [ -n "${ISCI_PG_DIR:-}" ] || return 0
  eval "$ISCI_PG_CTL stop -m immediate" >/dev/null 2>&1 || true
  rm -rf "$ISCI_PG_DIR"
  ISCI_PG_DIR=""
}
