# ODBC stacks of our own: a folder whose odbcinst.ini registers one real driver under the name
# "SQL Server", with an empty odbc.ini and a freetds.conf beside it, so that the machine's own
# ODBC and FreeTDS configuration is never read or changed. The run script, the benchmark and
# the tests' build all make their stacks with these functions. Sourced; sets nothing.

# Prints the path of the installed ODBC driver library FILE (e.g. libsqlite3odbc.so), or says
# which package provides it and fails.
isci_odbc_driver() {
  local dir
  for dir in /usr/lib/*-linux-gnu/odbc /usr/lib64 /usr/lib/odbc /usr/local/lib; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  echo "ODBC driver $1 not found (packages libsqliteodbc, odbc-postgresql, tdsodbc)" >&2
  return 1
}

# Writes the stack in DIR: DRIVER (a library path) registered as "SQL Server", followed by the
# further "Key=value" lines of its section. With ISCI_ODBC_TRACE_FILE set, unixODBC logs every
# call there; keep that path short, since unixODBC cuts TraceFile at about 60 bytes.
isci_odbc_stack() {
  local dir="$1" driver="$2"
  shift 2
  mkdir -p "$dir"
  {
    if [ -n "${ISCI_ODBC_TRACE_FILE:-}" ]; then
      printf '[ODBC]\nTrace=Yes\nTraceFile=%s\n\n' "$ISCI_ODBC_TRACE_FILE"
    else
      printf '[ODBC]\nTrace=No\n\n'
    fi
    printf '[SQL Server]\nDescription=%s as SQL Server\nDriver=%s\n' "$(basename "$driver")" "$driver"
    local option
    for option in "$@"; do printf '%s\n' "$option"; done
  } >"$dir/odbcinst.ini"
  : >"$dir/odbc.ini"
  # No client charset: the tool makes the locale's character set UTF-8 itself, which FreeTDS
  # converts texts to.
  printf '[global]\n\ttext size = 2147483647\n' >"$dir/freetds.conf"
}

# Prints the environment that points unixODBC and FreeTDS at the stack in DIR, one
# NAME=value a line.
isci_odbc_stack_env() {
  printf '%s\n' "ODBCSYSINI=$1" "ODBCINSTINI=odbcinst.ini" "ODBCINI=$1/odbc.ini" \
    "FREETDSCONF=$1/freetds.conf"
}

# Runs COMMAND... on the stack in DIR.
isci_with_odbc_stack() {
  local dir="$1"
  shift
  local -a environment
  mapfile -t environment < <(isci_odbc_stack_env "$dir")
  env "${environment[@]}" "$@"
}
