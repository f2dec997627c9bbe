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
# The tests' environment: headless GL on Mesa's software rasteriser (the font-definition target draws),
# Mesa's driver kept loaded so its own leaks are attributed to it and suppressed like those of the other
# system libraries.
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 MESA_GLES_VERSION_OVERRIDE=2.0 XDG_RUNTIME_DIR=/tmp
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
swrast="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
[ -e "$swrast" ] && export LD_PRELOAD="$swrast"
"$here/build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
  "$here/build-fuzz/corpus-$target" "$here/fuzz/corpus/$target"
