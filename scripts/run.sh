#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and runs it: in a window when a display is present,
# otherwise headless, writing a screenshot of the last frame (build/obel.png).
# Extra arguments go to the program (see `--help`).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
scripts/setup.sh --no-configure
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/obel-ccache}"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j "$(nproc)" --target obel
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/game/obel" "$@"
else
  export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
  exec "$here/build/game/obel" --headless --screenshot "$here/build/obel.png" "$@"
fi
