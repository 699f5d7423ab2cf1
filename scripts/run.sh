#!/usr/bin/env bash
# Builds Velmora and starts it from its program folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
exec "$here/build/Velmora/velmora" "$@"
