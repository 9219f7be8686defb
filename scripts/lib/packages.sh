# Installs the Debian packages named in the arguments that are not installed yet.
# Sourced by the set-up scripts; safe to run again and again.
isci_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Another install running at the same time holds dpkg's lock; wait for it rather than fail.
  local wait=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y --no-install-recommends \
    "${missing[@]}"
}

# What building the tool needs.
ISCI_BUILD_PACKAGES=(build-essential cmake pkg-config unixodbc unixodbc-dev qt6-base-dev
  libgl-dev libsqliteodbc nlohmann-json3-dev libre2-dev)

# What the fuzz targets need: clang with its libFuzzer and sanitizer runtimes.
ISCI_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# What the tests need on top: the three real drivers, a PostgreSQL server to start, GoogleTest,
# and for the SQL Server stand-in its PostgreSQL client and the clients that check it (tedious
# comes from the npm registry with the machine's Node.js); locales for a Latin-2 locale that
# the locale tests make.
ISCI_TEST_PACKAGES=(libgtest-dev libgmock-dev odbc-postgresql tdsodbc postgresql
  sqlite3 procps python3-psycopg freetds-bin python3-tds nodejs locales)

# What scripts/package needs on top of the build: dpkg-shlibdeps (dpkg-dev) and file for the
# dependencies cpack works out, and the checkers of the package, its desktop entry and pages.
ISCI_PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils man-db)

# Configures and builds into a folder: isci_build DIR TYPE [CMAKE_ARGS...] [-- TARGETS...];
# every target when none is named.
isci_build() {
  local dir="$1" type="$2"
  shift 2
  local configure=() targets=() target
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for target in "$@"; do targets+=(--target "$target"); done
  cmake -S "$ISCI_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${configure[@]}"
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}
