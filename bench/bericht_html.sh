#!/usr/bin/env bash
# The HTML page against the plain report, on the generator's log. Rounds
# alternate between the two, so that a machine busy with other work slows
# both alike; each time is the best of the rounds, wall-clock and CPU seconds
# apart (on a busy machine the CPU seconds tell more).
#   bash bench/bericht_html.sh [ZEILEN] [RUNDEN]    (default 5000000 and 3)
# bench/bericht.sh runs it as its part for the page.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${NETZKAMM_GEBAUT:-}" ]; then
  bash tools/abhaengigkeiten.sh --bench
  bash tools/bauen.sh >/dev/null
fi

zeilen=${1:-5000000}
runden=${2:-3}
source bench/hilfen.sh
log=$(generierter_log "$zeilen")
cat "$log" >/dev/null  # warm the page cache

for _ in $(seq "$runden"); do
  messen text "$bericht" "$log"
  messen html "$bericht" --format=html "$log"
done
t_text=$zeit_text c_text=$cpu_text t_html=$zeit_html c_html=$cpu_html
"$bericht" --format=html -o "$logs/bericht.html" "$log"
echo "HTML-Seite: $log ($zeilen Zeilen): netzkamm-bericht $t_text s ($c_text s CPU)," \
  "--format=html $t_html s ($c_html s CPU), Seite $(du -k "$logs/bericht.html" | cut -f1) KB"
awk -v h="$t_html" -v t="$t_text" -v ch="$c_html" -v ct="$c_text" \
  'BEGIN { printf "Verhaeltnis html/bericht: %.2f, in CPU-Sekunden %.2f (Ziel <= 1.2)\n", h / t, ch / ct }'
