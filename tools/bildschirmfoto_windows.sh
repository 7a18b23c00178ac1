#!/usr/bin/env bash
# Starts the Windows build's window (build-mingw/, made by tools/windows.sh)
# under Wine on a virtual X display and saves a PNG of it, frame included.
#
#   tools/bildschirmfoto_windows.sh [BILD.png] [PROGRAMM.exe [ARGUMENT...]]
#
# Needs wine, xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail

wurzel=$(cd "$(dirname "$0")/.." && pwd)
bild=$(realpath -m "${1:-bildschirmfoto_windows.png}")
programm=${2:-$wurzel/build-mingw/app/window_win32/netzkamm-auswertung.exe}
shift $(( $# > 2 ? 2 : $# ))
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=${WINEPREFIX:-$wurzel/build-mingw/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -s "$wine" "$programm" "$bild" "$@" <<'SH'
set -euo pipefail
wine=$1 programm=$2 bild=$3
shift 3
"$wine" "$programm" "$@" &
fenster=$(timeout 120 xdotool search --sync --onlyvisible --name '^Netzkamm Logdateiauswertung$' | head -n 1)
sleep 1
import -window "$fenster" "$bild"
xdotool windowclose "$fenster" 2>/dev/null || true
"$(dirname "$wine")/wineserver" -k 2>/dev/null || true
SH
echo "$bild"
