#!/usr/bin/env bash
# Installs the npm packages of the tedious client test into DIR, a folder of the build tree, as
# tedious/package-lock.json pins them; npm's download cache is kept in DIR too, so a later run
# finds the packages there and downloads nothing.
#   tedious_install.sh DIR
set -euo pipefail
dir=$1
locked=$(cd "$(dirname "$0")/tedious" && pwd)
if cmp -s "$locked/package-lock.json" "$dir/package-lock.json" &&
  [ -f "$dir/node_modules/tedious/package.json" ]; then
  echo "tedious already installed in $dir"
  exit 0
fi
command -v npm >/dev/null || { echo "npm not found: the tedious client test needs Node.js and npm" >&2; exit 1; }
mkdir -p "$dir"
cp "$locked/package.json" "$locked/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund --cache "$dir/npm-cache"
