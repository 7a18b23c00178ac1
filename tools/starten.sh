#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window, on LOGDATEI if given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/abhaengigkeiten.sh
# the two programs only: the tests and benches wait for tools/pruefen.sh
bash tools/bauen.sh --programme
if [ -x build/window/netzkamm-auswertung ]; then
  exec build/window/netzkamm-auswertung "$@"
else
  exec build/bericht/netzkamm-bericht "${1:-beispiel/beispiel.log}"
fi
