#!/usr/bin/env bash
# Configures and builds Velora into ./build (incremental on later runs).
# Arguments are CMake options (-D...); given, they are applied to an existing build
# folder as well, so a folder configured without them gets them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VELORA_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
