#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
status=0
ctest --output-on-failure --timeout 600 -j "$(nproc)" -LE server || status=1
# The team history tests need a PostgreSQL server: Debian's pg_virtualenv
# runs them inside a throw-away cluster (PGHOST, PGPORT, PGUSER, PGPASSWORD
# and PGDATABASE set for them) and removes it afterwards.
pg_virtualenv ctest --output-on-failure --timeout 600 -L server || status=1
exit "$status"
