#!/usr/bin/env bash
# tools/windows.sh
# Cross-compiles the analysis library, the core tests and the console report
# for 64-bit Windows (mingw-w64, GoogleTest built from Debian's sources for the
# target) in build-mingw/, then runs the tests under Wine. Without Wine it
# stops after the build, which then stands as a build check.
set -euo pipefail
cd "$(dirname "$0")/.."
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
  cmake -S . -B "$bau/app" -DCMAKE_TOOLCHAIN_FILE="$werkzeug" -DNETZKAMM_FENSTER=OFF \
    -DGTest_DIR="$bau/gtest/lib/cmake/GTest" >/dev/null
fi
cmake --build "$bau/app" -j2 >"$bau/bauen.log" 2>&1 || { tail -n 40 "$bau/bauen.log"; exit 1; }
echo "windows: gebaut (netzkamm-bericht.exe, analysis_tests.exe, windows_tests.exe)"

wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || true)
if [ -z "$wine" ]; then
  echo "windows: kein Wine, nur gebaut"
  exit 0
fi
export WINEPREFIX=$bau/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# one server for both test programs: a server that shuts down after the first
# while the second connects drops it ("recvmsg: Connection reset by peer")
mkdir -p "$WINEPREFIX"
"$wineserver" -p

# two tests are for Linux only: writing to /dev/full, errno codes to texts
cd "$bau/app"
"$wine" tests/analysis_tests.exe --gtest_brief=1 --gtest_filter=-Bericht.VolleAusgabeIstFehler:EAFehler.SystemcodesAufTabelle
"$wine" tests/windows_tests.exe --gtest_brief=1
