#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
