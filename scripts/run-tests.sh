#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what is missing, builds,
# and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${VELORA_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
