#!/usr/bin/env bash
# tools/windows.sh
# Cross-compiles everything for 64-bit Windows (mingw-w64, GoogleTest built
# from Debian's sources for the target) in build-mingw/: the analysis library,
# the session layer, the console report, the Win32 window, their tests and the
# installer. Then, under Wine on a virtual X display, runs the tests (the
# window's on a log of a million lines from tools/mklog.py, made once in
# build-mingw/testlogs/), installs the installer silently, runs both programs
# from Program Files and uninstalls again.
# Without Wine it stops after the build, which then stands as a build check.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || true)
# windows, boxes and consoles under Wine need a display: a virtual one
if [ -n "$wine" ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$0" "$@"
fi
wurzel=$PWD
bau=$wurzel/build-mingw
werkzeug=$wurzel/cmake/mingw-w64.cmake
mkdir -p "$bau"

if [ ! -f "$bau/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$bau/googletest" -DCMAKE_TOOLCHAIN_FILE="$werkzeug" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$bau/gtest" >/dev/null
  cmake --build "$bau/googletest" -j2 >/dev/null
  cmake --install "$bau/googletest" >/dev/null
fi
if [ ! -f "$bau/app/CMakeCache.txt" ]; then
  # no Qt for mingw in Debian: the window is the Win32 one
  cmake -S . -B "$bau/app" -DCMAKE_TOOLCHAIN_FILE="$werkzeug" -DNETZKAMM_FENSTER=OFF \
    -DGTest_DIR="$bau/gtest/lib/cmake/GTest" >/dev/null
fi
cmake --build "$bau/app" -j2 >"$bau/bauen.log" 2>&1 || { tail -n 40 "$bau/bauen.log"; exit 1; }
(cd "$bau/app" && cpack >"$bau/cpack.log" 2>&1) || { tail -n 40 "$bau/cpack.log"; exit 1; }
installer=$(cd "$bau/app" && ls -t netzkamm-*-win64.exe | head -n 1)
echo "windows: gebaut (netzkamm-auswertung.exe, netzkamm-bericht.exe, Tests, $installer)"

if [ -z "$wine" ]; then
  echo "windows: kein Wine, nur gebaut"
  exit 0
fi
export WINEPREFIX=$bau/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# one server for all test programs: a server that shuts down after the first
# while the second connects drops it ("recvmsg: Connection reset by peer")
mkdir -p "$WINEPREFIX"
"$wineserver" -p

# the window's tests read a log of a million lines, made once
testlogs=$bau/testlogs
mkdir -p "$testlogs"
[ -s "$testlogs/mklog-1000000.log" ] || python3 tools/mklog.py 1000000 "$testlogs/mklog-1000000.log"
# the folder as the programs under Wine name it: / is drive Z:
export NETZKAMM_TESTLOGS="Z:${testlogs//\//\\}"

# two tests are for Linux only: writing to /dev/full, errno codes to texts
cd "$bau/app"
"$wine" tests/analysis_tests.exe --gtest_brief=1 --gtest_filter=-Bericht.VolleAusgabeIstFehler:EAFehler.SystemcodesAufTabelle
"$wine" tests/sitzung_tests.exe --gtest_brief=1
"$wine" tests/windows_tests.exe --gtest_brief=1
"$wine" tests/fenster_win32_tests.exe --gtest_brief=1

# The installer, silently in and out again. The uninstaller copies itself to
# the temporary folder and returns at once; that copy removes the files.
programme="$WINEPREFIX/drive_c/Program Files/Netzkamm"
menue="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Netzkamm"
"$wine" "$installer" /S
for datei in "$programme/bin/netzkamm-auswertung.exe" "$programme/bin/netzkamm-bericht.exe" \
  "$programme/Uninstall.exe" "$menue/Netzkamm Logdateiauswertung.lnk" "$menue/Netzkamm deinstallieren.lnk"; do
  [ -f "$datei" ] || { echo "windows: nicht installiert: $datei"; exit 1; }
done
[ ! -e "$menue/Uninstall.lnk" ] || { echo "windows: englischer Eintrag im Startmenü: $menue/Uninstall.lnk"; exit 1; }
installiert='C:\Program Files\Netzkamm\bin'
"$wine" "$installiert\\netzkamm-bericht.exe" "$wurzel/beispiel/beispiel.log" >"$bau/installiert.txt"
"$wine" bericht/netzkamm-bericht.exe "$wurzel/beispiel/beispiel.log" | cmp - "$bau/installiert.txt"
NETZKAMM_AUSWERTUNG="$installiert\\netzkamm-auswertung.exe" "$wine" tests/fenster_win32_tests.exe --gtest_brief=1 \
  --gtest_filter='Programmfenster.*:Programmstart.*'
"$wine" 'C:\Program Files\Netzkamm\Uninstall.exe' /S
for _ in $(seq 60); do
  [ -e "$programme" ] || [ -e "$menue" ] || break
  sleep 0.5
done
if [ -e "$programme" ] || [ -e "$menue" ]; then
  echo "windows: nach der Deinstallation noch da: $(ls -d "$programme" "$menue" 2>/dev/null)"
  exit 1
fi
echo "windows: Installationsprogramm installiert, beide Programme laufen aus Program Files, deinstalliert"
