# Starts the TDS stand-in for SQL Server (tests/sqlserver/tds_standin.py) in front of the
# PostgreSQL server that isci_start_postgres started, and stops it when the calling script
# exits. It binds a loopback port the system picks, so that no other run can take the port
# between a check and the bind, and tells it through a file; a second such port requires
# encryption. Exports ISCI_MSSQL_HOST, ISCI_MSSQL_PORT, ISCI_MSSQL_ENCRYPTED_PORT,
# ISCI_MSSQL_CERT (the stand-in's throwaway certificate, made at its start),
# ISCI_MSSQL_USER, ISCI_MSSQL_PASSWORD (new each run), ISCI_MSSQL_DATABASE
# (the tool's start-up database name, msVelmora), ISCI_MSSQL_PG_DATABASE (the PostgreSQL
# database behind it, for fixtures), ISCI_MSSQL_LOG and ISCI_MSSQL_PID (its process, which the
# fault tests stop and resume). A second database, StandIn (PostgreSQL
# isci_standin), holds the fixtures of the stand-in's own client tests, apart from the tool's.

isci_start_sqlserver() {
  if [ -z "${ISCI_PG_PORT:-}" ]; then
    echo "isci_start_sqlserver needs isci_start_postgres first" >&2
    return 1
  fi
  export ISCI_MSSQL_HOST=127.0.0.1
  export ISCI_MSSQL_PORT=""
  export ISCI_MSSQL_ENCRYPTED_PORT=""
  export ISCI_MSSQL_CERT="$ISCI_PG_DIR/tls/cert.pem"
  export ISCI_MSSQL_USER=isci_sa
  export ISCI_MSSQL_PASSWORD
  ISCI_MSSQL_PASSWORD="Pw-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  export ISCI_MSSQL_DATABASE=msVelmora
  export ISCI_MSSQL_PG_DATABASE=isci_msvelmora
  export ISCI_MSSQL_LOG="$ISCI_PG_DIR/tds-standin.log"

  # A database of its own, so that its fixtures never meet the PostgreSQL tests' tables; made
  # from the test database to carry its text + text operator.
  isci_pg_admin -d postgres \
    -c "create database $ISCI_MSSQL_PG_DATABASE owner $ISCI_PG_USER template $ISCI_PG_DATABASE" \
    -c "create database isci_standin owner $ISCI_PG_USER template $ISCI_PG_DATABASE"

  PGPASSWORD="$ISCI_PG_PASSWORD" /usr/bin/python3 -B "$ISCI_ROOT/tests/sqlserver/tds_standin.py" \
    --port-file "$ISCI_PG_DIR/tds-standin.port" --login "$ISCI_MSSQL_USER" \
    --encrypted-port-file "$ISCI_PG_DIR/tds-standin-encrypted.port" --tls-dir "$ISCI_PG_DIR/tls" \
    --database "$ISCI_MSSQL_DATABASE=$ISCI_MSSQL_PG_DATABASE" --database StandIn=isci_standin \
    --pg "host=$ISCI_PG_HOST port=$ISCI_PG_PORT user=$ISCI_PG_USER" \
    --log "$ISCI_MSSQL_LOG" </dev/null >>"$ISCI_MSSQL_LOG" 2>&1 &
  export ISCI_MSSQL_PID=$!
  isci_on_exit isci_stop_sqlserver

  local i
  for i in $(seq 100); do
    if [ -s "$ISCI_PG_DIR/tds-standin.port" ]; then
      ISCI_MSSQL_PORT=$(cat "$ISCI_PG_DIR/tds-standin.port")
      ISCI_MSSQL_ENCRYPTED_PORT=$(cat "$ISCI_PG_DIR/tds-standin-encrypted.port")
      echo "SQL Server stand-in on $ISCI_MSSQL_HOST:$ISCI_MSSQL_PORT, and requiring encryption" \
        "on port $ISCI_MSSQL_ENCRYPTED_PORT ($ISCI_MSSQL_LOG)"
      return 0
    fi
    kill -0 "$ISCI_MSSQL_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "the SQL Server stand-in did not start:" >&2
  cat "$ISCI_MSSQL_LOG" >&2
  return 1
}

isci_stop_sqlserver() {
  [ -n "${ISCI_MSSQL_PID:-}" ] || return 0
  kill "$ISCI_MSSQL_PID" 2>/dev/null || true
  wait "$ISCI_MSSQL_PID" 2>/dev/null || true
  ISCI_MSSQL_PID=""
}
