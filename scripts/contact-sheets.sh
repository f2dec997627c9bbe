#!/usr/bin/env bash
# Pictures of every built screen, taken by the play harness at the 480-point and the 568-point retina
# profiles, and one contact sheet a profile: launch, logo, menu, loading, a level of pack 0 and of pack 9
# in play, a clear with its particles, the end letters, the fail roll and an alert over a level.
#
#   scripts/contact-sheets.sh [BUILD_DIR [OUT_DIR]]     (defaults: build, BUILD_DIR/contact-sheets)
#
# Writes OUT_DIR/<profile>/<screen>.png and OUT_DIR/contact-<profile>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/contact-sheets}
obel=$build/game/obel
sheet=$build/tools/content/contactsheet
bundle=$build/content/bundle
testbundle=$build/content/testbundle
data=tests/game/harness/data
for f in "$obel" "$sheet"; do
  [[ -x $f ]] || { echo "contact-sheets: $f is not built (cmake --build $build)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # quiet harness run; its output is shown only when it fails
  if ! "$obel" --headless "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "contact-sheets: run failed: $*" >&2
    exit 1
  fi
}

for profile in phone@2x tall@2x; do
  dir=$out/${profile%@2x}
  mkdir -p "$dir"
  common=(--profile "$profile" --seed 7)
  run "${common[@]}" --bundle "$bundle" --home "$work/h1-$profile" --frames 150 \
      --shot 0.05:"$dir/launch.png" --shot 0.4:"$dir/logo.png" --shot 2.4:"$dir/menu.png"
  run "${common[@]}" --bundle "$bundle" --home "$work/h2-$profile" --start classic:0-1 --frames 60 \
      --shot-on scene=LoadingScene:"$dir/loading.png"
  run "${common[@]}" --bundle "$bundle" --home "$work/h3-$profile" --start world:0-2 --bot --frames 600 \
      --shot 8:"$dir/level_pack0.png"
  run "${common[@]}" --bundle "$bundle" --home "$work/h4-$profile" --start world:9-3 --bot --frames 600 \
      --shot 8:"$dir/level_pack9.png"
  # The first clear (its score reaches the bar) and the end letters a second and a half after the win.
  run "${common[@]}" --bundle "$testbundle" --home "$work/h5-$profile" --start classic:0-1 --bot --until end=win \
      --shot-on notification=notification_update_score_bar_display:"$dir/clear.png" --shot 11.1:"$dir/letters.png"
  # The fail level first offers a revive: its close cross, at (274, 347) of the 480-point layout and 44
  # points higher on the tall screen, is tapped once the offer's buttons are on, and the level then rolls.
  if [[ $profile == tall* ]]; then close_y=177; else close_y=133; fi
  printf '300 down 274 %s\n301 up 274 %s\n' "$close_y" "$close_y" >"$work/fail-close-$profile.txt"
  run "${common[@]}" --bundle "$testbundle" --home "$work/h6-$profile" --start classic:0-2 \
      --touches "$work/fail-close-$profile.txt" --until end=fail --shot-on state=8:"$dir/fail.png"
  mkdir -p "$work/h7-$profile/Documents"
  echo "an older save" >"$work/h7-$profile/Documents/save.dat"
  run "${common[@]}" --bundle "$bundle" --home "$work/h7-$profile" --system-version 7.0 --start classic:0-1 \
      --frames 400 --shot 6:"$dir/alert.png"
  "$sheet" "$out/contact-${profile%@2x}.png" 5 2 "$dir"/launch.png "$dir"/logo.png "$dir"/menu.png \
      "$dir"/loading.png "$dir"/alert.png "$dir"/level_pack0.png "$dir"/level_pack9.png "$dir"/clear.png \
      "$dir"/letters.png "$dir"/fail.png
  echo "contact-sheets: $out/contact-${profile%@2x}.png"
done
