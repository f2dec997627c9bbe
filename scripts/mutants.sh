#!/usr/bin/env bash
# Plants hand-made faults one at a time and tells which the tests catch.
#
# Each line of the list (default scripts/mutants.txt) is one fault: a one-line edit of a source and the test
# binaries that should see it. For each, the script checks that the line still reads as the list says,
# makes the edit, builds the named test binaries, runs them one after another (stopping at the first that
# fails), records "caught" (a binary failed or ran past its time), "survived" (all passed) or "no build"
# (the edit does not compile: not counted), and puts the source back. The source is put back whatever
# happens (a failure, Ctrl-C, a kill; after a SIGKILL, which no script can catch, the next run puts it back
# from the copy it keeps in <build>/mutants-planted), and at the end the touched binaries are built again
# from the clean sources, so the build folder never keeps a planted fault.
#
#   scripts/mutants.sh                         # every fault of scripts/mutants.txt, in build/
#   scripts/mutants.sh --only A3,S1 --jobs 3   # two of them
#   scripts/mutants.sh --build build-mut --list my.txt --report out.txt
#   scripts/mutants.sh --check                 # every scripts/mutants*.txt still reads as written?
#
# Options: --build DIR (a configured build folder; default <tree>/build), --list FILE, --only ID[,ID...],
# --jobs N (build jobs, default 3), --timeout S (seconds a binary may run; default five times its clean run,
# at least 120), --report FILE (default <build>/mutants-report.txt), --keep-going (run every binary of a
# caught fault too, to see which catch it), --check (plants and builds nothing: reports every entry of the
# lists given by --list, any number of them, or of every scripts/mutants*.txt when none is given, whose line no
# longer reads its FROM, with the lines where FROM reads now, and every entry that is not six fields, repeats an
# ID of its list or names no test folder; exits 1 when it found any, 0 when none; the CTest test
# mutant_lists_read_as_written runs it).
#
# The list: '#' starts a comment; a fault is six fields separated by TABs:
#   ID  FILE(from the tree's top)  LINE  FROM  TO  BINARY[@FILTER][,BINARY[@FILTER]...]
# FROM must occur on that line; its first occurrence becomes TO. Binaries are test targets
# (test_engine_actions); they run with the environment CTest gives them, from their CTest folder, whole or
# only the cases a GoogleTest filter names (test_game_harness@BotPopUps.*).
# Works in any checkout or worktree: the tree is the one this script lies in.
#
# Exit status: 0 when every chosen fault was planted and caught; 1 when any fault survived or any entry is
# stale (its line no longer reads FROM: nothing was planted, so the list checks less than it says; fix the
# entry's line, or its FROM and TO when the code changed); 2 on a bad option or list; 1 as well when the
# clean tree does not build or a binary fails without a fault. A fault that does not build is reported and
# not counted. With --check: 1 when any entry is stale or malformed, else 0.
set -uo pipefail

tree="$(cd "$(dirname "$0")/.." && pwd)"
build="$tree/build"
lists=()
check=0
only=""
jobs=3
timeoutArg=""
report=""
keepGoing=0

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --list) lists+=("$2"); shift 2 ;;
    --check) check=1; shift ;;
    --only) only=",$2,"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --timeout) timeoutArg="$2"; shift 2 ;;
    --report) report="$2"; shift 2 ;;
    --keep-going) keepGoing=1; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "mutants: unknown option $1" >&2; exit 2 ;;
  esac
done

# The stale check: every entry's line must still read its FROM, or a run plants nothing there and the list
# checks less than it says. Reads the sources only: no build folder, nothing planted.
if [ $check -eq 1 ]; then
  [ ${#lists[@]} -gt 0 ] || lists=("$tree"/scripts/mutants*.txt)
  for l in "${lists[@]}"; do
    [ -f "$l" ] || { echo "mutants: no list $l" >&2; exit 2; }
  done
  # The test folders, each a binary test_<subsystem>_<area>: " game/save engine/actions ... ".
  folders=" $(cd "$tree/tests" && for d in */*/; do printf '%s ' "${d%/}"; done)"
  awk -F'\t' -v tree="$tree" -v folders="$folders" -v q="'" '
    # Reads a source once; its line count, or -1 when it cannot be read.
    function load(path,   n, row) {
      if (path in lineCount) return lineCount[path]
      n = 0
      while ((getline row < (tree "/" path)) > 0) source[path, ++n] = row
      if (n == 0 && (getline row < (tree "/" path)) < 0) n = -1
      close(tree "/" path)
      return lineCount[path] = n
    }
    function problem(text) { print "mutants: " FILENAME ":" FNR ": " text; problems++ }
    FNR == 1 { lists++; split("", seen) }
    /^[[:space:]]*#/ || /^[[:space:]]*$/ { next }
    {
      entries++
      if (NF != 6 || $3 !~ /^[0-9]+$/ || $4 == "") {
        problem("not six TAB-separated fields ID FILE LINE FROM TO BINARIES"); next
      }
      if ($1 in seen) problem($1 " is the ID of an earlier entry of the list")
      seen[$1] = 1
      count = split($6, binaries, ",")
      for (i = 1; i <= count; i++) {
        target = binaries[i]; sub(/@.*/, "", target)
        folder = target; sub(/^test_/, "", folder); sub(/_/, "/", folder)
        if (target !~ /^test_[a-z0-9]+_./ || index(folders, " " folder " ") == 0)
          problem($1 " names " target ", which is no test binary (test_<subsystem>_<area> of a tests folder)")
      }
      n = load($2)
      if (n < 0) { problem($1 " " $2 ": no such source"); next }
      if ($3 >= 1 && $3 <= n && index(source[$2, $3], $4) > 0) next
      now = ""; found = 0
      for (i = 1; i <= n; i++)
        if (index(source[$2, i], $4) > 0 && ++found <= 8) now = now (found > 1 ? ", " : "") i
      if (found == 0) hint = "it reads nowhere in the file now"
      else hint = "now on line" (found > 1 ? "s " : " ") now (found > 8 ? ", ..." : "") ": check its neighbours"
      problem($1 " " $2 ":" $3 " no longer reads " q $4 q " (" hint ")")
    }
    END {
      printf "mutants: checked %d entries of %d lists; %d stale or malformed\n", entries, lists, problems
      exit problems > 0
    }' "${lists[@]}"
  exit $?
fi
if [ ${#lists[@]} -gt 1 ]; then
  echo "mutants: one --list at a time (only --check takes several)" >&2
  exit 2
fi
list="${lists[0]:-$tree/scripts/mutants.txt}"
[ -n "$report" ] || report="$build/mutants-report.txt"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  echo "mutants: $build is not a configured build folder" >&2
  exit 2
fi
if [ ! -f "$list" ]; then
  echo "mutants: no list $list" >&2
  exit 2
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/obel-ccache}"

# A kill the script cannot trap (SIGKILL, a lost machine) would leave a fault in the source: the clean copy
# and its name wait in the build folder while a fault is planted, and the next run puts them back first.
keep="$build/mutants-planted"
if [ -f "$keep/name" ] && [ -f "$keep/original" ]; then
  left="$(cat "$keep/name")"
  echo "mutants: an earlier run was stopped with a fault in $left: putting the clean source back" >&2
  cat "$keep/original" > "$tree/$left" || { echo "mutants: cannot put $left back" >&2; exit 1; }
fi
rm -rf "$keep"

work="$(mktemp -d "${TMPDIR:-/tmp}/obel-mutants-XXXXXX")"
planted=""      # the source now holding a fault (relative to the tree), "" when none
touched=""      # every binary built with a fault, rebuilt clean at the end

# Keeps the clean copy of a source about to hold a fault, where a later run finds it.
keepOriginal() {
  mkdir -p "$keep" && cp "$tree/$1" "$keep/original" && printf '%s' "$1" > "$keep/name"
}
# Puts the planted source back (by content: its time moves on, so the next build compiles it again).
restore() {
  if [ -n "$planted" ]; then
    cat "$keep/original" > "$tree/$planted" && rm -rf "$keep"
    planted=""
  fi
}
finish() {
  local status=$?
  restore
  if [ -n "$touched" ]; then
    echo "mutants: building the touched binaries again from the clean sources" >&2
    # shellcheck disable=SC2086
    cmake --build "$build" -j "$jobs" --target $touched > "$work/rebuild.log" 2>&1 ||
      { echo "mutants: the clean rebuild failed; see below" >&2; tail -20 "$work/rebuild.log" >&2; }
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'echo "mutants: interrupted" >&2; exit 130' INT TERM HUP

# The build targets of test entries (BINARY or BINARY@FILTER), each once.
targetsOf() {
  local out="" t
  for t in "$@"; do t="${t%%@*}"; [[ " $out " == *" $t "* ]] || out="$out $t"; done
  echo $out
}

binaryRow() { awk -F'\t' -v n="$1" '$1 == n' "$work/binaries.tsv"; }

# Runs one test binary as CTest would; answers its exit status (124 or 137: ran past its time).
runBinary() {
  local name="${1%%@*}" limit="$2" row path dir
  local -a filter=()
  [[ "$1" == *@* ]] && filter=("--gtest_filter=${1#*@}")
  row="$(binaryRow "$name")"
  if [ -z "$row" ]; then
    echo "mutants: CTest knows no binary $name (is it built and registered?)" >&2
    return 3
  fi
  path="$(cut -f2 <<< "$row")"
  dir="$(cut -f3 <<< "$row")"
  local -a env=()
  mapfile -t env < <(cut -f4- <<< "$row" | tr '\t' '\n' | sed '/^$/d')
  (cd "$dir" && env "${env[@]}" timeout --kill-after=10 "$limit" "$path" --gtest_brief=1 "${filter[@]}" > "$work/run.log" 2>&1)
}

# The faults to plant.
mapfile -t rows < <(grep -v '^[[:space:]]*#' "$list" | grep -v '^[[:space:]]*$')
declare -A limitOf=()
allBinaries=""
for r in "${rows[@]}"; do
  IFS=$'\t' read -r id _ _ _ _ bins <<< "$r"
  if [ -n "$only" ] && [[ "$only" != *",$id,"* ]]; then continue; fi
  for b in ${bins//,/ }; do
    [[ " $allBinaries " == *" $b "* ]] || allBinaries="$allBinaries $b"
  done
done
if [ -z "$allBinaries" ]; then
  echo "mutants: no fault chosen" >&2
  exit 2
fi

# A clean run first: a binary that fails without a fault would make every fault look caught.
echo "mutants: building and running the clean binaries:$allBinaries"
# shellcheck disable=SC2086
if ! cmake --build "$build" -j "$jobs" --target $(targetsOf $allBinaries) > "$work/build.log" 2>&1; then
  tail -30 "$work/build.log" >&2
  echo "mutants: the clean tree does not build" >&2
  exit 1
fi
# How CTest runs each binary (path, folder, environment), from its test list; one line a binary:
# NAME <TAB> PATH <TAB> FOLDER <TAB> VAR=VALUE <TAB> ...
(cd "$build" && ctest -N --show-only=json-v1 2> /dev/null) > "$work/tests.json"
python3 - "$work/tests.json" > "$work/binaries.tsv" << 'EOF'
import json, os, sys
data = json.load(open(sys.argv[1]))
seen = {}
for t in data.get("tests", []):
    cmd = t.get("command") or []
    if not cmd:
        continue
    name = os.path.basename(cmd[0])
    if name in seen:
        continue
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    env = [e for e in props.get("ENVIRONMENT", []) if not e.startswith("GTEST_")]
    seen[name] = [name, cmd[0], props.get("WORKING_DIRECTORY", os.path.dirname(cmd[0]))] + env
for row in seen.values():
    print("\t".join(row))
EOF

for b in $allBinaries; do
  start=$(date +%s)
  if ! runBinary "$b" 3600; then
    tail -30 "$work/run.log" >&2
    echo "mutants: $b fails without any fault planted" >&2
    exit 1
  fi
  took=$(( $(date +%s) - start ))
  if [ -n "$timeoutArg" ]; then limitOf[$b]="$timeoutArg"; else
    limitOf[$b]=$(( took * 5 > 120 ? took * 5 : 120 ))
  fi
  echo "mutants:   $b passes clean in ${took}s (limit ${limitOf[$b]}s)"
done

caught=0
survived=0
unbuilt=0
stale=0
{
  echo "# Faults planted $(date -u +%Y-%m-%dT%H:%MZ) at $(git -C "$tree" rev-parse --short HEAD 2>/dev/null)"
  echo "# id<TAB>result<TAB>file:line<TAB>from -> to"
} > "$report"

for r in "${rows[@]}"; do
  IFS=$'\t' read -r id file line from to bins <<< "$r"
  if [ -n "$only" ] && [[ "$only" != *",$id,"* ]]; then continue; fi
  where="$file:$line"
  text="$(sed -n "${line}p" "$tree/$file" 2> /dev/null)"
  if [ -z "$text" ] || [[ "$text" != *"$from"* ]]; then
    echo "mutants: $id $where no longer reads '$from': update the list (--check shows where it reads now)"
    printf '%s\tstale\t%s\t%s -> %s\n' "$id" "$where" "$from" "$to" >> "$report"
    stale=$((stale + 1))
    continue
  fi
  if ! keepOriginal "$file"; then
    echo "mutants: cannot keep a clean copy of $file" >&2
    exit 1
  fi
  planted="$file"
  FROM="$from" TO="$to" LINE="$line" python3 - "$tree/$file" << 'EOF'
import os, sys
path = sys.argv[1]
lines = open(path, encoding="utf-8").read().split("\n")
i = int(os.environ["LINE"]) - 1
lines[i] = lines[i].replace(os.environ["FROM"], os.environ["TO"], 1)
open(path, "w", encoding="utf-8").write("\n".join(lines))
EOF
  for b in $(targetsOf ${bins//,/ }); do [[ " $touched " == *" $b "* ]] || touched="$touched $b"; done
  result=""
  # shellcheck disable=SC2086
  if ! cmake --build "$build" -j "$jobs" --target $(targetsOf ${bins//,/ }) > "$work/build.log" 2>&1; then
    result="no build"
    unbuilt=$((unbuilt + 1))
  else
    catchers=""
    for b in ${bins//,/ }; do
      runBinary "$b" "${limitOf[$b]}"
      status=$?
      if [ $status -ne 0 ]; then
        # The cases that failed, as GoogleTest names them (none when the binary crashed or ran out of time).
        failed="$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_./]*\).*/\1/p' "$work/run.log" | sort -u | paste -sd' ')"
        if [ $status -eq 124 ] || [ $status -eq 137 ]; then catchers="$catchers $b(time)"
        elif [ -n "$failed" ]; then catchers="$catchers $b($failed)"
        else catchers="$catchers $b(exit $status)"; fi
        [ $keepGoing -eq 1 ] || break
      fi
    done
    if [ -n "$catchers" ]; then
      result="caught by${catchers}"
      caught=$((caught + 1))
    else
      result="survived"
      survived=$((survived + 1))
    fi
  fi
  restore
  echo "mutants: $id $where '$from' -> '$to': $result"
  printf '%s\t%s\t%s\t%s -> %s\n' "$id" "$result" "$where" "$from" "$to" >> "$report"
done

counted=$((caught + survived))
share="n/a"
[ $counted -gt 0 ] && share="$(( (caught * 1000 / counted + 5) / 10 ))%"
summary="caught $caught of $counted ($share); survived $survived; did not build $unbuilt; stale $stale"
echo "# $summary" >> "$report"
echo "mutants: $summary"
echo "mutants: report in $report"
if [ $stale -gt 0 ] || [ $survived -gt 0 ]; then
  [ $stale -gt 0 ] && echo "mutants: $stale stale entries planted nothing: update the list" >&2
  [ $survived -gt 0 ] && echo "mutants: $survived faults survived" >&2
  exit 1
fi
exit 0
