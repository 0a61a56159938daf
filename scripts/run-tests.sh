#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what is missing, builds,
# and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# The command CI runs: a new compiler warning fails the build.
./scripts/build.sh -DVELORA_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
cd "${VELORA_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
