#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: lintian
# finds no error, the package holds the expected files, and the package
# unpacked into a temporary root runs (velmora-cli, and the desktop program
# offscreen, which must make its user folder in a fresh XDG_DATA_HOME and
# write nothing below the unpacked /usr).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
deb="$(bash "$here/scripts/package.sh" | tail -n 1)"
echo "check-package: $deb"
fail() {
  echo "check-package: $*" >&2
  exit 1
}

lintian --fail-on error "$deb" 2>&1 | grep -v "^running with root privileges"; [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

contents="$(dpkg-deb --contents "$deb")"
for file in ./usr/bin/velmora ./usr/bin/velmora-cli ./usr/share/velmora/DataBase/GeoCoder.Sqlite \
  ./usr/share/velmora/DataBase/SQL/Insert_RevGeoMetriHistory.sql \
  ./usr/share/velmora/DataBase/SQL/Delete_RevGeoMetriHistory.sql ./usr/share/velmora/Html/MapOnGpxHtml.txt \
  ./usr/share/velmora/Html/leaflet ./usr/lib/velmora/bin/gsigeome_asc \
  ./usr/lib/velmora/bin/GeographicLib/GeodSolve ./usr/share/applications/velmora.desktop \
  ./usr/share/icons/hicolor/scalable/apps/velmora.svg \
  ./usr/share/metainfo/example.velmora.Velmora.metainfo.xml ./usr/share/man/man1/velmora-cli.1.gz \
  ./usr/share/man/man1/velmora.1.gz ./usr/share/bash-completion/completions/velmora-cli \
  ./usr/share/doc/velmora/copyright; do
  grep -q " $file\( ->.*\)\?\$" <<<"$contents" || fail "the package lacks $file"
done
dpkg-deb --field "$deb" Depends | grep -q "libjs-leaflet.markercluster" || fail "Depends lacks Leaflet"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.velmora.Velmora.metainfo.xml" >/dev/null ||
  fail "appstreamcli rejects the metainfo"
bash -n "$root/usr/share/bash-completion/completions/velmora-cli" || fail "the completion is not valid bash"
usr_state() { find "$root/usr" -printf '%p %y %s %T@\n' | sort | md5sum; }
before="$(usr_state)"

export HOME="$work/home" XDG_DATA_HOME="$work/data"
unset XDG_RUNTIME_DIR XDG_CACHE_HOME
mkdir -p "$HOME"
"$root/usr/bin/velmora-cli" --version | grep -q "^velmora-cli " || fail "velmora-cli --version"
printf '名称,緯度,経度\n東京駅,35°40′52.4″,139°46′1.6″\n' >"$work/table.csv"
answer="$("$root/usr/bin/velmora-cli" run latlon-decimal "$work/table.csv" -o "$work/out.csv" 2>&1)" ||
  fail "run latlon-decimal failed: $answer"
grep -q "^converted: 1$" <<<"$answer" || fail "run latlon-decimal gave: $answer"
grep -q "35\.681" "$work/out.csv" || fail "run latlon-decimal wrote no decimal degrees"

# The desktop program's first start: its user folder and database appear in
# the fresh XDG_DATA_HOME.
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 timeout -s TERM 20 "$root/usr/bin/velmora" \
  >"$work/velmora.log" 2>&1 || true
[ -f "$XDG_DATA_HOME/velmora/DataBase/GeoCoder.Sqlite" ] ||
  fail "the desktop program made no database in XDG_DATA_HOME: $(cat "$work/velmora.log")"
[ -d "$XDG_DATA_HOME/velmora/UsersFiles" ] || fail "the desktop program made no per-user folder"
[ "$(usr_state)" = "$before" ] || fail "something was written below the unpacked /usr"
echo "check-package: all checks passed"
