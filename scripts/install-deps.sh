#!/usr/bin/env bash
# Installs, only when missing, every Debian 12 package that Velora's build,
# program and tests need. Safe to run again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev
  firebird3.0-server-core firebird-dev libfbclient2
  libcurl4-openssl-dev
  libsane-dev libsane1
  libgtest-dev libgmock-dev libbenchmark-dev
  iso-codes
  fonts-dejavu-core fonts-liberation poppler-utils
  libzip-dev libgif-dev libxlsxwriter-dev unzip python3-xlrd
  xvfb xauth x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
