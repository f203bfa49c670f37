#!/usr/bin/env bash
# Regenerates the dashboard's United States outline (us.json) from
# the Digital Chart of the World as shipped for GMT (Debian: gmt gmt-dcw).
# The world and China outlines have their own scripts (build-world-outline.sh,
# build-cn-outline.sh).
# The console bundles the simplified result; nothing is fetched at run time.
#
#   apt-get install gmt gmt-dcw && bash build-outlines.sh
#
# Outlines are simplified hard (Douglas-Peucker) and rounded: they only have to
# be recognisable in a 540-pixel map box, and the three files stay small.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# DUMP_DIR keeps the raw dumps (re-running the simplifier alone is quick).
work=${DUMP_DIR:-$(mktemp -d)}
[ -n "${DUMP_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work" && cd "$work" # gmt writes a history file into the working directory

if [ ! -s "$work/countries.txt" ]; then
mkdir -p "$work/us"
touch "$work/countries.txt"
for country in US; do
  lower=$(echo "$country" | tr 'A-Z' 'a-z')
  gmt coast -E+L 2>&1 | awk -v p="$country." 'index($1, p) == 1 { print $1 }' | while read -r code; do
    gmt coast -E"$code" -M >"$work/$lower/${code#"$country".}.txt" 2>/dev/null || true
  done
done

fi

node "$here/build-outlines.mjs" "$work" "$here"
