#!/bin/sh
# Puts the game program's option table (`obel --help-markdown`) into docs/HARNESS.md between its two
# marker lines; the docs test (test_project_docs) fails until the two agree.
#   scripts/update-harness-doc.sh [BUILD_DIR]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
doc="$root/docs/HARNESS.md"
table=$(mktemp)
out=$(mktemp)
trap 'rm -f "$table" "$out"' EXIT
"$build/game/obel" --help-markdown > "$table"
awk -v table="$table" '
    /^<!-- generated: the option table/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- end of the generated option table -->/ { skip = 0 }
    !skip { print }
' "$doc" > "$out"
grep -q '^<!-- end of the generated option table -->' "$out" || { echo "update-harness-doc: markers missing in $doc" >&2; exit 1; }
cat "$out" > "$doc"
