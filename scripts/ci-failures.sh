#!/usr/bin/env bash
# What made each failed test fail, in a few lines: GoogleTest's failure messages and the sanitizers'
# reports, taken from CTest's full log of its last run. A test binary logs a great deal, so a CI log that
# keeps only its head and tail would otherwise lose the one line that matters; this digest goes last.
# Usage: scripts/ci-failures.sh [build-dir] [lines-per-test]
set -euo pipefail
build="${1:-build-asan}"
per="${2:-60}"
log="$build/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
digest=$(awk -v per="$per" '
  # One block a test: "N/M Testing: name", its output up to "<end of output>", then "Test Passed." or not.
  /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; inOutput = 0; next }
  /^Output:$/ { inOutput = 1; getline; next }  # and its rule of dashes
  /^<end of output>$/ { inOutput = 0; next }
  inOutput {
    # A failure message and the lines that follow it (expected/actual, the trace), a failed case, and a
    # sanitizer report with its first frames.
    if ($0 ~ /Failure$|: Failure|^\[  FAILED  \]|ERROR: (Address|Leak|Thread|Memory)Sanitizer|Sanitizer has encountered a fatal error|runtime error:|SUMMARY: |Death test|terminate called|Aborted|Segmentation/) keep = 8
    if (keep > 0 && n < per) { lines[++n] = $0; keep-- }
    next
  }
  # A test passed by a pattern names its reason first, then "Test Passed."
  /^Test Pass Reason:/ { next }
  /^Test / && !/^Test time/ && name != "" {
    if ($0 !~ /^Test Passed/) {
      printed++
      print "---- " name ": " $0
      if (n == 0) print "    (no failure message: see the test'"'"'s own output above)"
      for (i = 1; i <= n; i++) print "    " lines[i]
    }
    name = ""; n = 0
  }
  END { if (printed) print "---- " printed " failed test(s)" }
' "$log")
if [ -n "$digest" ]; then
  echo "Why the failed tests failed:"
  printf '%s\n' "$digest"
fi
