#!/usr/bin/env bash
# Installs the build into a staging folder, as a package build does, and checks
# what desktops and package tools read there: exactly the files we mean to
# ship, a valid menu entry and AppStream file that find each other and the
# icon, man pages that render without a warning, and programs that run from
# there.
#   installation_test.sh BAUORDNER VERSION BEISPIELLOG
set -euo pipefail
bau=$1 version=$2 beispiel=$3
id=org.example.netzkamm.auswertung
stufe=$(mktemp -d)
trap 'rm -rf "$stufe"' EXIT
fehler=0
melden() { echo "FEHLER: $*"; fehler=1; }

cmake --install "$bau" --prefix "$stufe/usr" >/dev/null
cd "$stufe/usr"

erwartet="bin/netzkamm-auswertung
bin/netzkamm-bericht
share/applications/$id.desktop
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/netzkamm-auswertung.1.gz
share/man/man1/netzkamm-bericht.1.gz
share/metainfo/$id.metainfo.xml"
installiert=$(find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installiert" = "$erwartet" ] || melden "installiert wird:"$'\n'"$installiert"

# desktop-file-validate prints hints without failing; any output counts
ausgabe=$(desktop-file-validate "share/applications/$id.desktop" 2>&1) || true
[ -z "$ausgabe" ] || melden "$ausgabe"
grep -qx 'Exec=netzkamm-auswertung %f' "share/applications/$id.desktop" || melden "Exec-Zeile"
# the metainfo file alone, then with the entry and icon it names
appstreamcli validate --pedantic --no-net "share/metainfo/$id.metainfo.xml" >/dev/null ||
  melden "$(appstreamcli validate --pedantic --no-net "share/metainfo/$id.metainfo.xml")"
appstreamcli validate-tree --pedantic --strict --no-net "$stufe" >/dev/null ||
  melden "$(appstreamcli validate-tree --pedantic --strict --no-net "$stufe")"
grep -q "<release version=\"$version\"" "share/metainfo/$id.metainfo.xml" || melden "Version in den Metadaten"

gebietsschema=C.UTF-8
locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && gebietsschema=de_DE.UTF-8
for seite in share/man/man1/*.1.gz; do
  warnungen=$(zcat "$seite" | groff -k -ww -man -Tutf8 -z 2>&1)
  [ -z "$warnungen" ] || melden "$seite (groff): $warnungen"
  warnungen=$(LC_ALL=$gebietsschema MANWIDTH=80 man --warnings -E UTF-8 -l "$seite" 2>&1 >/dev/null)
  [ -z "$warnungen" ] || melden "$seite (man): $warnungen"
  zcat "$seite" | grep -q "^\.TH .* \"netzkamm $version\"" || melden "$seite: Version"
done

[ "$(bin/netzkamm-bericht --version)" = "netzkamm-bericht $version" ] || melden "--version"
bin/netzkamm-bericht "$beispiel" | head -n 1 | grep -q ' WWW-Anfragen, ' || melden "Bericht auf $beispiel"

exit $fehler
