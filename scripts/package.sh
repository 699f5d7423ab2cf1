#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb from a Release build.
#
#   bash scripts/package.sh [OUTPUT_FOLDER]      (default: build-package/)
#
# The package installs the programs in /usr/bin, the read-only program files
# in /usr/share/velmora (database as shipped, write-back scripts, page
# templates, demo data) and /usr/lib/velmora/bin (the geoid program, links to
# GeographicLib's tools). Leaflet and its marker clustering come from
# Debian's own packages; the runtime libraries from dpkg-shlibdeps. Each
# user's writable program folder is made by the program at its first start
# ($XDG_DATA_HOME/velmora), so the package needs no maintainer scripts.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-package"
out="${1:-$build}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

bash "$here/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Release with Debian's optimisation level and debug information (stripped
# below), so that the compiler cache of the everyday build serves it.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -g -DNDEBUG" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

version="$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
folder="$build/Velmora"
root="$build/deb-root"
rm -rf "$root"
install -d -m 0755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/velmora/DataBase/SQL" \
  "$root/usr/share/velmora/Html" "$root/usr/share/velmora/DemoData" \
  "$root/usr/lib/velmora/bin/GeographicLib" "$root/usr/share/applications" \
  "$root/usr/share/icons/hicolor/scalable/apps" "$root/usr/share/metainfo" "$root/usr/share/man/man1" \
  "$root/usr/share/bash-completion/completions" "$root/usr/share/doc/velmora"

install -m 0755 -s "$folder/velmora" "$folder/velmora-cli" "$root/usr/bin/"
install -m 0755 -s "$folder/bin/gsigeome_asc" "$root/usr/lib/velmora/bin/"
for tool in GeodSolve Planimeter; do
  ln -s "../../../../bin/$tool" "$root/usr/lib/velmora/bin/GeographicLib/$tool"
done
install -m 0644 "$folder/DataBase/GeoCoder.Sqlite" "$root/usr/share/velmora/DataBase/"
install -m 0644 "$folder"/DataBase/SQL/*.sql "$root/usr/share/velmora/DataBase/SQL/"
install -m 0644 "$here"/resources/Html/* "$root/usr/share/velmora/Html/"
install -m 0644 "$here"/resources/DemoData/* "$root/usr/share/velmora/DemoData/"
# The map pages find Leaflet beside them: Debian's copy, not one of ours.
ln -s ../../javascript/leaflet "$root/usr/share/velmora/Html/leaflet"

install -m 0644 "$here/packaging/velmora.desktop" "$root/usr/share/applications/"
install -m 0644 "$here/packaging/velmora.svg" "$root/usr/share/icons/hicolor/scalable/apps/"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -r "$here/CMakeLists.txt" +%F)/" \
  "$here/packaging/example.velmora.Velmora.metainfo.xml" \
  >"$root/usr/share/metainfo/example.velmora.Velmora.metainfo.xml"
chmod 0644 "$root/usr/share/metainfo/example.velmora.Velmora.metainfo.xml"
install -m 0644 "$build/velmora-cli.bash-completion" "$root/usr/share/bash-completion/completions/velmora-cli"

help2man -N -n "Velmora's column commands on table files" --version-string="$version" \
  "$folder/velmora-cli" | gzip -9n >"$root/usr/share/man/man1/velmora-cli.1.gz"
gzip -9n <"$here/packaging/velmora.1" >"$root/usr/share/man/man1/velmora.1.gz"
install -m 0644 "$here/packaging/copyright" "$root/usr/share/doc/velmora/copyright"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -R -r "$here/CMakeLists.txt")/" \
  "$here/packaging/changelog" | gzip -9n >"$root/usr/share/doc/velmora/changelog.gz"
chmod 0644 "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/velmora/changelog.gz"

# Runtime libraries of the programs, as dpkg-shlibdeps works them out.
shlibs="$(cd "$build" && mkdir -p shlibdeps/debian && printf 'Source: velmora\n\nPackage: velmora\nArchitecture: any\n' \
  >shlibdeps/debian/control && cd shlibdeps &&
  dpkg-shlibdeps -O "$root/usr/bin/velmora" "$root/usr/bin/velmora-cli" \
    "$root/usr/lib/velmora/bin/gsigeome_asc" | sed -n 's/^shlibs:Depends=//p')"
size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@SHLIBS@/$shlibs/" \
  "$here/packaging/control" >"$root/DEBIAN/control"

deb="$out/velmora_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
