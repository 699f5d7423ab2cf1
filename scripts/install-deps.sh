#!/usr/bin/env bash
# Installs every Debian package Velmora needs to build, run and test.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev
  libqt6opengl6-dev libgl-dev qt6-l10n-tools qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libcurl4-openssl-dev libexpat1-dev
  libgeographiclib-dev geographiclib-tools
  libimage-exiftool-perl
  libzip-dev zlib1g-dev libxml2-dev python3-openpyxl
  nlohmann-json3-dev libcpp-httplib-dev libssl-dev openssl
  libjs-leaflet libjs-leaflet.markercluster
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-noto-cjk
  help2man lintian appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
