#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

sanitize=OFF
build="$here/build"
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  build="$here/build-asan"
fi

scripts/setup.sh --no-configure
jobs="${OBEL_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/obel-ccache}"
if [ "$sanitize" = ON ]; then
  # The sanitizer build is made with clang where it is installed (set-up installs it): it compiles in about
  # two thirds of g++'s time, and the content and the pictures come out byte for byte as a g++ build makes
  # them. OBEL_SANITIZE_CLANG=0 (or CC/CXX set) keeps g++ or the compiler given.
  if [ "${OBEL_SANITIZE_CLANG:-1}" = 1 ] && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
    export CC=clang CXX=clang++
  fi
  # A warning fails the clang build (CI's). g++ only reports them here: its sanitizer instrumentation brings
  # false warnings of its own (maybe-uninitialized above all; its manual advises against -Werror with it).
  case "${CXX:-}" in *clang*) werror=ON ;; *) werror=OFF ;; esac
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DOBEL_SANITIZE=ON -DOBEL_BENCH=ON -DOBEL_TEST_PER_CASE=OFF -DOBEL_WARNINGS_AS_ERRORS=$werror
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOBEL_TEST_PER_CASE=ON
fi
cmake --build "$build" -j "$jobs"
status=0
# One test more than there are cores: a test spends part of its time waiting for the programs it starts and
# for the disk (two cores running two tests stand idle about a twentieth of the time), and the third fills it.
test_jobs="${OBEL_TEST_JOBS:-$((jobs + 1))}"
(cd "$build" && ctest --output-on-failure -j "$test_jobs" --timeout 900) || status=$?
scripts/ci-times.sh "$build" || true
[ "$status" = 0 ] || scripts/ci-failures.sh "$build" || true
exit "$status"
