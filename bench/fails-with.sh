#!/bin/sh
# Runs a benchmark program that cannot run to its end: passes when the program exits with failure and its
# output holds every TEXT, so a benchmark that breaks is seen to turn its test red.
# Usage: fails-with.sh TEXT... -- PROGRAM [ARGUMENTS...]
texts=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  texts="$texts$1
"
  shift
done
[ "${1:-}" = "--" ] && shift
if out=$("$@" 2>&1); then
  printf '%s\nthe program succeeded\n' "$out"
  exit 1
fi
missing=0
while IFS= read -r text; do
  [ -z "$text" ] && continue
  case $out in
    *"$text"*) ;;
    *) printf 'no "%s" in the output\n' "$text"; missing=1 ;;
  esac
done <<END
$texts
END
[ "$missing" = 0 ] && exit 0
printf '%s\n' "$out"
exit 1
