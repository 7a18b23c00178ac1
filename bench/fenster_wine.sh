#!/usr/bin/env bash
# The Windows build's window as a user meets it under Wine: as
# bench/fenster_echt.sh, with netzkamm-auswertung.exe against the Windows
# build of the report, both started by Wine on the virtual display, so that
# both pay Wine's start alike (and both less the same on an empty log).
#   bash bench/fenster_wine.sh [RUNDEN] [ZEILEN]   (defaults 3 and 5000000; the window's limit 1000000)
# Builds in build-mingw/ (tools/windows.sh makes it the first time).
# NETZKAMM_KERNE="4,5" runs both programs and the Wine server on those cores only.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/hilfen.sh
[ -n "${NETZKAMM_BENCH_X:-}" ] || unter_xvfb "$0" "$@"
runden=${1:-3}
zeilen=${2:-5000000}
bau=build-mingw/app

wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || true)
[ -n "$wine" ] || { echo "fenster_wine: kein Wine" >&2; exit 1; }
[ -f "$bau/CMakeCache.txt" ] || bash tools/windows.sh
cmake --build "$bau" -j2 --target netzkamm-bericht netzkamm-auswertung >/dev/null

export WINEPREFIX=$PWD/build-mingw/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# one server for all runs, started on this display and ended with it
wineserver=$(dirname "$wine")/wineserver
mkdir -p "$WINEPREFIX"
${NETZKAMM_KERNE:+taskset -c "$NETZKAMM_KERNE"} "$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT

export NETZKAMM_PROGRAMM="$(printf '%q %q' "$wine" "$bau/window_win32/netzkamm-auswertung.exe")" \
  NETZKAMM_BERICHT="$(printf '%q %q' "$wine" "$bau/bericht/netzkamm-bericht.exe")" \
  NETZKAMM_RUNDEN=$runden NETZKAMM_LOG=$(generierter_log "$zeilen") NETZKAMM_GRENZE=1000000
fenster_gegen_bericht 1.25
