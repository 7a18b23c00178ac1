#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then builds, installs and
# removes the Debian package, runs the same suite under the sanitizers, the
# session layer's tests under ThreadSanitizer, the
# fuzz targets on their seed corpus, and the Windows build with its tests under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/abhaengigkeiten.sh --pruefen
bash tools/bauen.sh
ctest --test-dir build --output-on-failure -j2
bash tools/pakettest.sh
bash tools/sanitizer.sh
bash tools/tsan.sh
bash fuzz/laufen.sh 0
bash tools/windows.sh
