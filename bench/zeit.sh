#!/usr/bin/env bash
# What reading the lines' times costs the console report: a range that holds
# every line and the figures per hour (and per day), against the plain report
# and wc -l on the same log in the same run. Wall clock: rounds taking turns,
# the best of each; with valgrind at hand also the instructions, which load
# on the machine does not move.
#   bash bench/zeit.sh [ZEILEN]    (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${NETZKAMM_GEBAUT:-}" ] || bash tools/bauen.sh >/dev/null

zeilen=${1:-1000000}
source bench/hilfen.sh
log=$(generierter_log "$zeilen")
cat "$log" >/dev/null  # warm the page cache

namen=(wc schlicht bereich je_stunde je_tag)
laeufe=("wc -l $log"
        "$bericht $log"
        "$bericht --von 2000-01-01 --bis 2099-12-31 $log"
        "$bericht --je-stunde $log"
        "$bericht --je-tag $log")
declare -A beste
for _ in 1 2 3 4 5; do
  for i in "${!namen[@]}"; do
    anfang=$(date +%s%N)
    # shellcheck disable=SC2086
    ${laeufe[$i]} >/dev/null 2>&1
    t=$(awk -v a="$anfang" -v e="$(date +%s%N)" 'BEGIN { printf "%.4f", (e - a) / 1e9 }')
    b=${beste[${namen[$i]}]:-}
    if [ -z "$b" ] || awk -v a="$t" -v b="$b" 'BEGIN{exit !(a<b)}'; then beste[${namen[$i]}]=$t; fi
  done
done
echo "Datei: $log ($(du -m "$log" | cut -f1) MB, $zeilen Zeilen)"
for n in "${namen[@]}"; do
  awk -v n="$n" -v t="${beste[$n]}" -v w="${beste[wc]}" -v s="${beste[schlicht]}" \
    'BEGIN { printf "%-10s %7.3f s  /wc %5.2f  /schlicht %5.2f\n", n, t, t / w, t / s }'
done
echo "Ziel: bereich und je_stunde /schlicht <= 1.3"

if command -v valgrind >/dev/null; then
  declare -A befehle
  for i in 1 2 3 4; do
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file=/dev/null ${laeufe[$i]} >/dev/null 2>"$logs/callgrind"
    befehle[${namen[$i]}]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$logs/callgrind")
  done
  for n in schlicht bereich je_stunde je_tag; do
    awk -v n="$n" -v b="${befehle[$n]}" -v s="${befehle[schlicht]}" \
      'BEGIN { printf "Befehle %-10s %12d  /schlicht %5.3f\n", n, b, b / s }'
  done
fi
