#!/usr/bin/env bash
# Figures per client against the plain report, on the generator's log, whose
# clients are nearly all different (some four million on 5M lines). Rounds
# alternate between the two, so that a machine busy with other work slows
# both alike; each time is the best of the rounds, with its CPU seconds.
# Each round runs both on all cores and on two (taskset), as users have
# from two cores on: the first two the process may use above cores 0 and 1,
# which stay free for other benchmarks (NETZKAMM_ZWEI_KERNE=4,5 names others).
# "All cores" are those the script may use: under taskset -c 2-14 it keeps
# off cores 0 and 1 altogether.
#   bash bench/clients.sh [ZEILEN] [RUNDEN]    (default 5000000 and 3)
# bench/bericht.sh runs it as its part per client. NETZKAMM_VERGLEICH names
# the build folder of an older report, whose figures per client are taken in
# the same rounds.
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

# the two cores: of those the process may use, the first two above 1, else the first two
zwei=${NETZKAMM_ZWEI_KERNE:-$(python3 -c '
import os
kerne = sorted(os.sched_getaffinity(0))
oben = [k for k in kerne if k > 1]
print(",".join(map(str, (oben if len(oben) >= 2 else kerne)[:2])))')}

last_vorher=$(cut -d' ' -f1-3 /proc/loadavg)
for ((runde = 1; runde <= runden; ++runde)); do
  messen bericht "$bericht" "$log"
  messen clients "$bericht" --je-client "$log"
  messen bericht2 taskset -c "$zwei" "$bericht" "$log"
  messen clients2 taskset -c "$zwei" "$bericht" --je-client "$log"
  # the floor any run per client stands on: only writing its output to a file
  messen schreiben2 taskset -c "$zwei" cat "$logs/messung-clients2.out"
  [ -z "${NETZKAMM_VERGLEICH:-}" ] || messen vergleich "$NETZKAMM_VERGLEICH/bericht/netzkamm-bericht" --je-client "$log"
done
last_nachher=$(cut -d' ' -f1-3 /proc/loadavg)
clients=$(($(wc -l <"$logs/messung-clients.out") - 1))

echo "Je Client: $log ($zeilen Zeilen, $clients Clients), beste von $runden Runden im Wechsel"
echo "  Last vorher $last_vorher, nachher $last_nachher ($(nproc) Kerne)"
# KERNE ART: the figures of the plain report and per client of one core count
zahlen() {
  local kerne=$1 b=zeit_bericht$2 c=zeit_clients$2 cb=cpu_bericht$2 cc=cpu_clients$2 mb=speicher_bericht$2 mc=speicher_clients$2
  echo "  $kerne:"
  echo "    netzkamm-bericht:             ${!b} s (CPU ${!cb} s), Spitzenspeicher $((${!mb} / 1024)) MB"
  echo "    netzkamm-bericht --je-client: ${!c} s (CPU ${!cc} s), Spitzenspeicher $((${!mc} / 1024)) MB"
  awk -v c="${!c}" -v b="${!b}" -v cc="${!cc}" -v cb="${!cb}" \
    'BEGIN { printf "    Verhaeltnis je-client/bericht: %.2f (Ziel <= 3), CPU %.2f\n", c / b, cc / cb }'
  awk -v c="${!mc}" -v b="${!mb}" -v n="$clients" \
    'BEGIN { printf "    Speicher je Client: %.1f Byte ueber dem des Berichts (Ziel <= 120), %.1f Byte in allem\n", (c - b) * 1024 / n, c * 1024 / n }'
}
zahlen "Alle $(nproc) Kerne" ""
zahlen "Zwei Kerne ($zwei)" 2
awk -v s="$zeit_schreiben2" -v b="$zeit_bericht2" -v m="$(du -m "$logs/messung-clients2.out" | cut -f1)" \
  'BEGIN { printf "    Nur die Ausgabe (%d MB) in eine Datei schreiben (cat): %s s, %.2f x Bericht\n", m, s, s / b }'
if [ -n "${NETZKAMM_VERGLEICH:-}" ]; then
  cmp -s "$logs/messung-clients.out" "$logs/messung-vergleich.out" && gleich="dieselbe Ausgabe" || gleich="FEHLER: andere Ausgabe"
  echo "  Vergleich $NETZKAMM_VERGLEICH --je-client: $zeit_vergleich s (CPU $cpu_vergleich s), Spitzenspeicher $((speicher_vergleich / 1024)) MB, $gleich"
  awk -v c="$zeit_vergleich" -v b="$zeit_bericht" -v cc="$cpu_vergleich" -v cb="$cpu_bericht" -v m="$speicher_vergleich" -v mb="$speicher_bericht" -v n="$clients" \
    'BEGIN { printf "  Vergleich: Verhaeltnis %.2f, CPU %.2f, %.1f Byte je Client\n", c / b, cc / cb, (m - mb) * 1024 / n }'
fi
