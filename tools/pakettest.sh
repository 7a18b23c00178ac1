#!/usr/bin/env bash
# Builds the Debian package in build/, installs it with apt-get as a user
# would, runs both programs from /usr and removes the package again, also when
# a check fails. Changes the machine: meant for CI (root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
wurzel=$PWD
sudo_=""
[ "$(id -u)" -ne 0 ] && sudo_="sudo"

[ -f build/CMakeCache.txt ] || bash tools/bauen.sh
rm -f build/netzkamm_*.deb
(cd build && cpack >/dev/null)
paket=$(ls build/netzkamm_*.deb)
echo "paket: $paket"
if dpkg-query -W -f='${Status}' netzkamm 2>/dev/null | grep -q "install ok installed"; then
  echo "paket: netzkamm ist schon installiert, Abbruch" >&2
  exit 1
fi

trap 'DEBIAN_FRONTEND=noninteractive $sudo_ apt-get remove -y -qq netzkamm >/dev/null' EXIT
DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq "$wurzel/$paket" >/dev/null

# the installed report gives what the build's report gives, byte for byte
[ "$(command -v netzkamm-bericht)" = /usr/bin/netzkamm-bericht ]
cmp <(netzkamm-bericht beispiel/beispiel.log) <(build/bericht/netzkamm-bericht beispiel/beispiel.log)
netzkamm-bericht beispiel/beispiel.log | head -n 1
netzkamm-bericht --format=json beispiel/beispiel.log >/dev/null

# the window finds every library and starts; it waits for its user until stopped
if ldd /usr/bin/netzkamm-auswertung | grep -q "not found"; then
  ldd /usr/bin/netzkamm-auswertung | grep "not found" >&2
  exit 1
fi
status=0
QT_QPA_PLATFORM=offscreen timeout 3 netzkamm-auswertung || status=$?
[ "$status" -eq 124 ] || { echo "paket: netzkamm-auswertung endete mit $status" >&2; exit 1; }

man -w netzkamm-bericht netzkamm-auswertung >/dev/null
desktop-file-validate /usr/share/applications/org.example.netzkamm.auswertung.desktop

trap - EXIT
DEBIAN_FRONTEND=noninteractive $sudo_ apt-get remove -y -qq netzkamm >/dev/null
[ ! -e /usr/bin/netzkamm-bericht ] && [ ! -e /usr/bin/netzkamm-auswertung ]
echo "paket: installiert, beide Programme laufen, wieder entfernt"
