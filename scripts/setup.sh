#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with, then configures a build.
# Usage: scripts/setup.sh [--no-configure] [build-dir] [extra cmake args...]
# Quick when everything is already installed: dpkg is asked first and apt only runs when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  build-essential cmake ninja-build ccache pkg-config git clang libclang-rt-14-dev lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, GL ES 2.0 context (SDL2 on a desktop, EGL surfaceless on Mesa headless)
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  # tests of the game in a real window: the pointer moved and clicked on a virtual X server, its screen read
  xdotool libx11-dev
  # sound: OpenAL Soft, FFmpeg's libraries for mp3/m4a decoding and encoding
  libopenal-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  # the movie player: pictures scaled into textures
  libswscale-dev
  # images and text
  libpng-dev libjpeg-dev libpango1.0-dev libcairo2-dev libfontconfig-dev libfreetype-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
  # the game's faces (both OFL 1.1): Comfortaa, rounded, for titles and numbers; Quicksand for words
  fonts-comfortaa fonts-quicksand
  # data formats, network, ciphers
  libplist-dev libplist-utils nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libtinyxml2-dev libexpat1-dev
  libcpp-httplib-dev
  zlib1g-dev uthash-dev libminizip-dev
  # tests: virtual network interfaces in a namespace of their own, the system gzip
  iproute2 gzip
  # the time zones of harness runs (--tz)
  tzdata
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${#missing[@]} missing packages: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
else
  echo "setup: all packages present"
fi

if [ "${1:-}" = "--no-configure" ]; then exit 0; fi
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
