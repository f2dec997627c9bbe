#!/usr/bin/env bash
# Builds the fuzz targets with clang + libFuzzer and runs one for a while.
# Usage: scripts/fuzz.sh <target> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh <target> [seconds]}"
seconds="${2:-60}"
"$here/scripts/setup.sh" --no-configure
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOBEL_FUZZ=ON -DOBEL_TESTS=OFF -DOBEL_BENCH=OFF
cmake --build "$here/build-fuzz" -j "$(nproc)" --target "$target"
mkdir -p "$here/build-fuzz/corpus-$target"
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
"$here/build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
  "$here/build-fuzz/corpus-$target" "$here/fuzz/corpus/$target"
