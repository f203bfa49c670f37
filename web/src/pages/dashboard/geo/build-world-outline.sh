#!/usr/bin/env bash
# Regenerates world.json, the world outline of the dashboard's map, from the
# npm package @surbowl/world-geo-json-zh 2.1.5 (public domain; licence text in
# world.LICENSE).
#
#   bash build-world-outline.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @surbowl/world-geo-json-zh@2.1.5 >/dev/null && tar xzf surbowl-world-geo-json-zh-2.1.5.tgz)
node "$here/build-world-outline.mjs" "$work/package/world.zh.json" "$here/world.json"
