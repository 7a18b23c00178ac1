#!/usr/bin/env bash
# The HTML page against the plain report, on the generator's log. Rounds
# alternate between the two, so that a machine busy with other work slows
# both alike; each time is the best of the rounds.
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

sekunden() {
  /usr/bin/time -o "$logs/zeit" -f "%e" "$@" >/dev/null 2>&1
  tail -1 "$logs/zeit"
}
t_text="" t_html=""
for _ in $(seq "$runden"); do
  t=$(sekunden "$bericht" "$log")
  [ -z "$t_text" ] || awk -v a="$t" -v b="$t_text" 'BEGIN{exit !(a<b)}' && t_text=$t
  t=$(sekunden "$bericht" --format=html "$log")
  [ -z "$t_html" ] || awk -v a="$t" -v b="$t_html" 'BEGIN{exit !(a<b)}' && t_html=$t
done
"$bericht" --format=html -o "$logs/bericht.html" "$log"
echo "HTML-Seite: $log ($zeilen Zeilen): netzkamm-bericht $t_text s, --format=html $t_html s" \
  "($(du -k "$logs/bericht.html" | cut -f1) KB)"
awk -v h="$t_html" -v t="$t_text" 'BEGIN { printf "Verhaeltnis html/bericht: %.2f (Ziel <= 1.2)\n", h / t }'
