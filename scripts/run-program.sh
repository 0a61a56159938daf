#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what is missing, builds,
# and starts Velora.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec "${VELORA_BUILD_DIR:-build}/src/app/velora" "$@"
