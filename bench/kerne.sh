#!/usr/bin/env bash
# The report's cut over the cores: the report on two cores against wc -l, on
# one core (taskset -c 0, where one thread cuts every piece) and the speed-up
# between them; on four and eight cores where the machine has them, else what
# they would give, two ways: from the share of the run that the two cores
# sped up (Amdahl), and from its processor seconds spread over them (the
# threads that cut the pieces read them too, so nothing but the first and
# last pieces' worth is read by one thread alone). dd in blocks of a piece
# shows what reading alone costs one core.
# The machine may be shared: the programs run in alternating rounds, each time
# the best of the rounds, and the load is printed beside the figures.
#   bash bench/kerne.sh [ZEILEN] [RUNDEN]    (default 5000000, about 750 MB; 5 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/abhaengigkeiten.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target netzkamm-bericht >/dev/null

zeilen=${1:-5000000}
runden=${2:-5}
source bench/hilfen.sh
log=$(generierter_log "$zeilen")
kerne=$(nproc)
[ "$kerne" -ge 2 ] || { echo "Zwei Kerne gebraucht, hier $kerne." >&2; exit 1; }

cat "$log" >/dev/null  # warm the page cache
last_vorher=$(cut -d' ' -f1 /proc/loadavg)
for _ in $(seq "$runden"); do
  messen wc taskset -c 0,1 wc -l "$log"
  messen zwei taskset -c 0,1 "$bericht" "$log"
  messen einer taskset -c 0 "$bericht" "$log"
  messen dd taskset -c 0 dd if="$log" of=/dev/null bs=256K
  [ "$kerne" -lt 4 ] || messen vier taskset -c 0-3 "$bericht" "$log"
  [ "$kerne" -lt 8 ] || messen acht taskset -c 0-7 "$bericht" "$log"
done
t_wc=$zeit_wc t_zwei=$zeit_zwei c_zwei=$cpu_zwei t_einer=$zeit_einer t_dd=$zeit_dd
last_nachher=$(cut -d' ' -f1 /proc/loadavg)

echo "Datei: $log ($(du -mL "$log" | cut -f1) MB, $zeilen Zeilen), beste von $runden Runden"
echo "Last (1 min) vorher/nachher: $last_vorher / $last_nachher auf $kerne Kernen"
echo "wc -l (2 Kerne):             $t_wc s"
echo "netzkamm-bericht, 2 Kerne:   $t_zwei s"
echo "netzkamm-bericht, 1 Kern:    $t_einer s"
echo "dd in Bloecken eines Stuecks: $t_dd s; Prozessorzeit bericht auf 2 Kernen: $c_zwei s"
for n in vier acht; do
  zeit=zeit_$n
  [ -z "${!zeit:-}" ] || awk -v t="${!zeit}" -v e="$t_einer" -v w="$t_wc" -v n="$n" \
    'BEGIN { printf "netzkamm-bericht, %s Kerne (gemessen): %.3f s, Beschleunigung gegen 1 Kern %.2f, %.2f x wc -l\n", n, t, e / t, t / w }'
done
awk -v z="$t_zwei" -v e="$t_einer" -v w="$t_wc" -v c="$c_zwei" -v kerne="$kerne" 'BEGIN {
  printf "Verhaeltnis bericht/wc auf 2 Kernen: %.2f (Ziel <= 1.2)\n", z / w
  s = e / z
  printf "Beschleunigung 1 -> 2 Kerne: %.2f\n", s
  if (kerne >= 8) exit
  # the share p that the cores share, from s = 1 / ((1 - p) + p / 2)
  p = 2 * (1 - 1 / s); if (p > 1) p = 1; if (p < 0) p = 0
  for (k = 4; k <= 8; k *= 2) {
    if (kerne >= k) continue
    printf "%d Kerne (Amdahl, Anteil %.2f verteilt): %.3f s, Beschleunigung %.2f\n", k, p, e * ((1 - p) + p / k), 1 / ((1 - p) + p / k)
    printf "%d Kerne (Prozessorzeit verteilt): %.3f s, %.2f x wc -l\n", k, c / k, c / k / w
  }
}'
