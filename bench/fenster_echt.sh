#!/usr/bin/env bash
# The real window as a user meets it: netzkamm-auswertung started on a log on
# a virtual X display (Xvfb), timed from its start to its completion box, less
# the same on an empty log; against the console report on the same log in the
# same run. The rounds take turns (window, window on the empty log, report,
# report on the empty log), so that a busy machine weighs on all alike; best
# of each over the rounds, page cache warm (bench/fenster_echt.py).
#   bash bench/fenster_echt.sh [RUNDEN] [ZEILEN]   (defaults 3 and 5000000; the window's limit 1000000)
# NETZKAMM_BAU names the build folder (default build).
# NETZKAMM_KERNE="4,5" runs window and report on those cores only (taskset -c).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/hilfen.sh
[ -n "${NETZKAMM_BENCH_X:-}" ] || unter_xvfb "$0" "$@"
runden=${1:-3}
zeilen=${2:-5000000}
bau=${NETZKAMM_BAU:-build}

bash tools/abhaengigkeiten.sh --bench
[ -f "$bau/CMakeCache.txt" ] || cmake -S . -B "$bau" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bau" -j2 --target netzkamm-bericht netzkamm-auswertung >/dev/null

export NETZKAMM_PROGRAMM=$bau/window/netzkamm-auswertung NETZKAMM_BERICHT=$bau/bericht/netzkamm-bericht \
  NETZKAMM_RUNDEN=$runden NETZKAMM_LOG=$(generierter_log "$zeilen") NETZKAMM_GRENZE=1000000
fenster_gegen_bericht 1.15
