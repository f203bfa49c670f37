#!/usr/bin/env bash
# Builds the session-parser fuzz target with clang's libFuzzer and, given a
# number of seconds, runs it over the seed corpus for that long.
#   native/pelkor_session/fuzz/build.sh          # build only
#   native/pelkor_session/fuzz/build.sh 60       # build, then fuzz 60 s
# The same target through CMake (clang only):
#   CXX=clang++ cmake -S native/pelkor_session -B build-fuzz-cmake -G Ninja -DQUORIN_FUZZ=ON
#   ninja -C build-fuzz-cmake pelkor_session_parse_fuzz
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="$root/build-fuzz"
mkdir -p "$out" "$out/session-corpus"
clang++ -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$here/../include" -I "$here/../src" "$here/session_parse_fuzz.cpp" "$here/../src/session_codec.cpp" \
  -o "$out/pelkor_session_parse_fuzz"
echo "built $out/pelkor_session_parse_fuzz"
if [ "${1:-}" != "" ]; then
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  "$out/pelkor_session_parse_fuzz" -max_total_time="$1" -max_len=4096 "$out/session-corpus" "$here/corpus"
fi
