#!/usr/bin/env bash
# Where a build folder's time went: the ten slowest build steps (ninja's log, wall seconds of each step's
# last run) and the ten slowest tests (CTest's timings of its last runs), printed after every test run so
# a CI log shows what to cut first.
# Usage: scripts/ci-times.sh [build-dir] [count]
set -euo pipefail
build="${1:-build-asan}"
count="${2:-10}"
if [ -f "$build/.ninja_log" ]; then
  echo "Slowest build steps (seconds):"
  # The log gains a row an output each time it is built: keep the last; one step can name several outputs:
  # keep one row a step (start, end and command hash).
  awk -F'\t' '!/^#/ { last[$4] = $0 } END { for (o in last) print last[o] }' "$build/.ninja_log" |
    sort -u -t $'\t' -k1,2 -k5,5 |
    awk -F'\t' '{ printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' | sort -rn | head -n "$count"
fi
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ -f "$costs" ]; then
  echo "Slowest tests (seconds):"
  # Rows "name runs seconds" until the "---" line that starts the list of failed tests.
  awk '/^---/ { exit } NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$costs" | sort -rn | head -n "$count"
fi
