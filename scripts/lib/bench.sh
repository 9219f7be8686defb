# Pieces of scripts/bench: the benchmark stacks, the loaders, the timings and the table.
# Sourced after scripts/lib/odbc.sh and scripts/lib/postgres.sh. Reads these variables, which
# scripts/bench sets: BUILD (the build folder), BIN (its bench tools), CLI (its isci-cli),
# DATA (the generated data), ROWS and SMALL_ROWS (the table sizes), REPS (runs per figure),
# BENCH_RARE_TERM, BENCH_ABSENT_TERM and BENCH_EVERY_ROW_TERM (the terms gen_rows chose),
# BENCH_RARE_PATTERN and BENCH_ABSENT_PATTERN (its patterns for -E),
# BENCH_LONG_VALUE_MIB (the size of the one long value), and the ISCI_PG_* login of the
# throwaway PostgreSQL server.

BENCH_ROWS_OUT=()  # one "figure|case|measured|target|verdict" per row of the table

# Registers DRIVER (a library file name) as "SQL Server" in the bench's stack NAME, with any
# further "Key=value" options in the driver's section.
bench_stack() {
  local name="$1" driver
  driver=$(isci_odbc_driver "$2")
  shift 2
  isci_odbc_stack "$BUILD/odbc-stack/$name" "$driver" "$@"
}

# Runs a command with the driver registration of stack NAME.
bench_with_stack() {
  local dir="$BUILD/odbc-stack/$1"
  shift
  isci_with_odbc_stack "$dir" "$@"
}

bench_table_sql() {
  echo "create table $1 (Kljuc varchar(20) not null, Poz integer not null, SQLExp text," \
    "primary key (Kljuc, Poz))"
}

# Loads CSV into a new SQLite file as RunSQLPost, and its first SMALL rows as RunSQLPostSmall.
bench_load_sqlite() {
  local csv="$1" db="$2" small="$3"
  rm -f "$db"
  bench_add_sqlite_table "$db" RunSQLPost "$csv"
  sqlite3 "$db" "$(bench_table_sql RunSQLPostSmall)" \
    "insert into RunSQLPostSmall select * from RunSQLPost order by Kljuc, Poz limit $small"
}

# Creates TABLE in the SQLite file DB and loads CSV into it.
bench_add_sqlite_table() {
  sqlite3 "$1" "$(bench_table_sql "$2")" ".import --csv $3 $2"
}

# Runs psql on the throwaway server's database with the arguments given.
bench_psql() {
  PGPASSWORD="$ISCI_PG_PASSWORD" "$(isci_pg_bin)/psql" -X -q -v ON_ERROR_STOP=1 \
    -h "$ISCI_PG_HOST" -p "$ISCI_PG_PORT" -U "$ISCI_PG_USER" -d "$ISCI_PG_DATABASE" "$@"
}

# Loads CSV into the throwaway server's database, as bench_load_sqlite does.
bench_load_postgres() {
  local csv="$1" small="$2"
  bench_add_postgres_table RunSQLPost "$csv"
  bench_psql -c "$(bench_table_sql RunSQLPostSmall)" \
    -c "insert into RunSQLPostSmall select * from RunSQLPost order by Kljuc, Poz limit $small" \
    -c "analyze RunSQLPostSmall"
}

# Creates TABLE in the throwaway server's database and loads CSV into it.
bench_add_postgres_table() {
  bench_psql -c "$(bench_table_sql "$1")" -c "\\copy $1 from stdin with (format csv)" \
    -c "analyze $1" <"$2"
}

# The processor that the timed runs are pinned to: ISCI_BENCH_CPU, or the last one this shell
# may run on. Pinned, the runs that a ratio compares share one processor's speed, which on a
# virtual machine differs from one processor to the next and drifts over minutes.
bench_cpu() {
  if [ -n "${ISCI_BENCH_CPU:-}" ]; then
    echo "$ISCI_BENCH_CPU"
    return
  fi
  taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n1 | sed 's/.*-//'
}

# The command prefix that pins a timed run; the window's runs clear it, since the window
# searches on a thread of its own beside the one that lays out its pane.
BENCH_PIN=(taskset -c "$(bench_cpu)")

# Runs `measure` once: prints seconds, peak resident KiB, exit status and processor seconds.
# A command that ended in an error stops the benchmark.
bench_run() {
  local out="$1" stack="$2"
  shift 2
  local result
  result=$(bench_with_stack "$stack" "${BENCH_PIN[@]}" "$BIN/measure" "$out" "$@")
  local status
  status=$(cut -d' ' -f3 <<<"$result")
  if [ "$status" -gt 1 ]; then
    echo "failed ($status): $*" >&2
    return 1
  fi
  echo "$result"
}

# Median of the numbers given as arguments.
bench_median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A over B, with DIGITS (default 2) decimals.
bench_ratio() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { printf "%.*f", d, a / b }'; }

# Adds a row to the table; TARGET is "<= X" or ">= X".
bench_row() {
  local figure="$1" case="$2" ratio="$3" target="$4"
  local verdict
  verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN {
    split(t, p, " "); ok = (p[1] == "<=") ? r <= p[2] : r >= p[2]; print ok ? "met" : "MISSED" }')
  BENCH_ROWS_OUT+=("$figure|$case|$ratio|$target|$verdict")
}

# Prints the table, headed by the machine it was measured on (MACHINE) and the run's size.
bench_print_table() {
  echo
  echo "Measured on: $1; $ROWS rows, medians of $REPS runs"
  printf '%-24s %-50s %6s  %-8s %s\n' "Figure" "Case" "Ratio" "Target" ""
  local row figure case ratio target verdict
  for row in "${BENCH_ROWS_OUT[@]}"; do
    IFS='|' read -r figure case ratio target verdict <<<"$row"
    printf '%-24s %-50s %6s  %-8s %s\n' "$figure" "$case" "$ratio" "$target" "$verdict"
  done
}

# The four searches of the benchmark: a rare term and an absent one, each with and without trim.
BENCH_CASES=("rare trim" "rare no-trim" "absent trim" "absent no-trim")

bench_case_args() {
  local term=$BENCH_RARE_TERM
  [ "${1% *}" = absent ] && term=$BENCH_ABSENT_TERM
  [ "${1#* }" = no-trim ] && echo --no-trim
  echo "$term"
}

# isci-cli searches against the bare fetch loop of the same SELECT: STACK LABEL ARGS...
# Each search is set against the loop's run just before it in the same repetition, and the
# figure is the median of those ratios, so that a drift of the machine's speed between
# repetitions does not enter it.
bench_search_vs_floor() {
  local stack="$1" label="$2"
  shift 2
  local -a floor=() times=() ratios=()
  local rep i extra floor_seconds seconds
  for ((rep = 0; rep < REPS; rep++)); do
    floor_seconds=$(bench_run /dev/null "$stack" "$BIN/fetch_floor" "$@" x | cut -d' ' -f1)
    floor+=("$floor_seconds")
    for i in "${!BENCH_CASES[@]}"; do
      mapfile -t extra < <(bench_case_args "${BENCH_CASES[$i]}")
      seconds=$(bench_run /dev/null "$stack" "$CLI" "$@" "${extra[@]}" | cut -d' ' -f1)
      times[i]+=" $seconds"
      ratios[i]+=" $(bench_ratio "$seconds" "$floor_seconds" 4)"
    done
  done
  echo "$label: fetch floor ${floor[*]} s (median $(bench_median "${floor[@]}"))" >&2
  for i in "${!BENCH_CASES[@]}"; do
    # shellcheck disable=SC2086
    echo "$label: search ${BENCH_CASES[$i]} ${times[i]# } s (median $(bench_median ${times[i]}))" >&2
    # shellcheck disable=SC2086
    bench_row "Search vs floor" "$label, ${BENCH_CASES[$i]}" \
      "$(bench_ratio "$(bench_median ${ratios[i]})" 1)" "<= 1.10"
  done
}

# Runs a search tool REPS times over the texts file: LABEL TERM COMMAND... (the file is added
# last). Sets BENCH_TOOL_SECONDS[LABEL TERM] to the median time and BENCH_TOOL_COUNT[LABEL TERM]
# to the count of lines it printed.
declare -A BENCH_TOOL_SECONDS BENCH_TOOL_COUNT
bench_tool_over_texts() {
  local label="$1" term="$2"
  shift 2
  local -a times=()
  local rep
  for ((rep = 0; rep < REPS; rep++)); do
    times+=("$(bench_run "$DATA/tool.out" sqlite "$@" "$DATA/texts.txt" | cut -d' ' -f1)")
  done
  BENCH_TOOL_SECONDS[$label $term]=$(bench_median "${times[@]}")
  # ripgrep prints no count for a term it finds nowhere.
  BENCH_TOOL_COUNT[$label $term]=$(cat "$DATA/tool.out")
  : "${BENCH_TOOL_COUNT[$label $term]:=0}"
}

# In-process splitting and matching against grep and ripgrep over the same bytes, which the
# file system has cached after the first of the runs: the terms as they are against grep -F and
# ripgrep -F, as whole words against grep -w -F, and the patterns against grep -E. grep runs in
# the C locale, its fastest, where the benchmark's ASCII texts give the same lines as in UTF-8.
bench_matching_vs_tools() {
  local term
  for term in "$BENCH_RARE_TERM" "$BENCH_ABSENT_TERM"; do
    bench_tool_over_texts grep "$term" env LC_ALL=C grep -c -i -F "$term"
    bench_tool_over_texts ripgrep "$term" rg -c -i -F "$term"
    bench_tool_over_texts "grep -w" "$term" env LC_ALL=C grep -c -w -i -F "$term"
  done
  for term in "$BENCH_RARE_PATTERN" "$BENCH_ABSENT_PATTERN"; do
    bench_tool_over_texts "grep -E" "$term" env LC_ALL=C grep -c -E -i "$term"
  done
  local -a ours=()
  mapfile -t ours < <("${BENCH_PIN[@]}" "$BIN/match_bench" "$ROWS" "$REPS")
  local tool line label kind trim seconds count tool_seconds tool_count figure
  for tool in grep ripgrep "grep -w" "grep -E"; do
    for line in "${ours[@]}"; do
      read -r label trim seconds count <<<"$line"
      # match_bench's labels: rare, absent, word-rare, ..., pattern-absent
      kind=${label%-*}
      [ "$kind" = "$label" ] && kind=term
      case "$tool/$kind" in
        grep/term | ripgrep/term) figure="Matching vs $tool" ;;
        "grep -w/word") figure="Words vs grep -w" ;;
        "grep -E/pattern") figure="Patterns vs grep -E" ;;
        *) continue ;;
      esac
      label=${label#*-}
      if [ "$kind" = pattern ]; then
        term=$BENCH_RARE_PATTERN
        [ "$label" = absent ] && term=$BENCH_ABSENT_PATTERN
      else
        term=$BENCH_RARE_TERM
        [ "$label" = absent ] && term=$BENCH_ABSENT_TERM
      fi
      tool_seconds=${BENCH_TOOL_SECONDS[$tool $term]}
      tool_count=${BENCH_TOOL_COUNT[$tool $term]}
      echo "matching $kind $label $trim: ${seconds}s, $count lines; $tool ${tool_seconds}s," \
        "$tool_count lines" >&2
      if [ "$trim" = no-trim ] && [ "$count" != "$tool_count" ]; then
        echo "matching found $count lines where $tool found $tool_count" >&2
        return 1
      fi
      bench_row "$figure" "$label $trim" "$(bench_ratio "$tool_seconds" "$seconds")" ">= 1.0"
    done
  done
}

# From the button press to the END marker against isci-cli writing the same report to a file,
# both on the SQLite stack: LABEL ARGS...
bench_window_vs_cli() {
  local label="$1"
  shift
  local -a window=() cli=() BENCH_PIN=()
  local rep
  for ((rep = 0; rep < REPS; rep++)); do
    window+=("$(QT_QPA_PLATFORM=offscreen bench_with_stack sqlite "$BIN/window_bench" \
      "$DATA/window.out" "$@" "$BENCH_EVERY_ROW_TERM")")
    cli+=("$(bench_run "$DATA/cli.out" sqlite "$CLI" "$@" "$BENCH_EVERY_ROW_TERM" | cut -d' ' -f1)")
  done
  if ! cmp -s "$DATA/window.out" "$DATA/cli.out"; then
    echo "the window's report differs from isci-cli's" >&2
    return 1
  fi
  local lines window_median cli_median
  lines=$(($(wc -l <"$DATA/cli.out") - 2))
  window_median=$(bench_median "${window[@]}")
  cli_median=$(bench_median "${cli[@]}")
  echo "$label: window ${window_median}s, isci-cli ${cli_median}s for $lines report lines" >&2
  bench_row "Window vs command line" "$label, $lines report lines" \
    "$(bench_ratio "$window_median" "$cli_median")" "<= 1.5"
}

# Peak resident memory of isci-cli on the small table and on the whole one: STACK LABEL ARGS...
bench_memory() {
  local stack="$1" label="$2"
  shift 2
  local small large
  small=$(bench_run /dev/null "$stack" "$CLI" "$@" -t RunSQLPostSmall "$BENCH_RARE_TERM" |
    cut -d' ' -f2)
  large=$(bench_run /dev/null "$stack" "$CLI" "$@" -t RunSQLPost "$BENCH_RARE_TERM" | cut -d' ' -f2)
  echo "$label: peak memory ${small} KiB on $SMALL_ROWS rows, ${large} KiB on $ROWS rows" >&2
  bench_row "Memory" "$label, $ROWS vs $SMALL_ROWS rows" "$(bench_ratio "$large" "$small")" "<= 1.2"
}

# Peak resident memory of isci-cli searching the one long value of RunSQLPostLong, against the
# bare fetch loop reading the same row: STACK LABEL ARGS...
bench_long_value_memory() {
  local stack="$1" label="$2"
  shift 2
  local floor search
  floor=$(bench_run /dev/null "$stack" "$BIN/fetch_floor" "$@" -t RunSQLPostLong x | cut -d' ' -f2)
  search=$(bench_run /dev/null "$stack" "$CLI" "$@" -t RunSQLPostLong "$BENCH_RARE_TERM" |
    cut -d' ' -f2)
  echo "$label: peak memory on one $BENCH_LONG_VALUE_MIB MiB value: fetch loop ${floor} KiB," \
    "search ${search} KiB" >&2
  bench_row "Memory vs floor" "$label, one $BENCH_LONG_VALUE_MIB MiB value" \
    "$(bench_ratio "$search" "$floor")" "<= 1.5"
}

# The processor's name, family and model: virtual machines of one name differ in the last two.
bench_cpu_model() {
  awk -F': *' '/^model name/ && !n { n = $2 } /^cpu family/ && !f { f = $2 }
    /^model\t/ && !m { m = $2 } END { printf "%s (family %s, model %s)", n, f, m }' /proc/cpuinfo
}

bench_memory_total() { awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo; }
