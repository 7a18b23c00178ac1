#!/usr/bin/env bash
# The window on big logs, against the console report on the same file and
# limit in the same run: speed, memory per listed entry, how long the window
# goes without its events, how often the figures are drawn, and scrolling the
# full list. The window runs on a real X display (Xvfb); each figure is the
# best of a few runs with the page cache warm.
#   bash bench/fenster.sh [RUNDEN]    (default 3; takes about a minute per round)
# NETZKAMM_BAU names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/hilfen.sh
runden=${1:-3}
bau=${NETZKAMM_BAU:-build}

if [ -z "${NETZKAMM_BENCH_X:-}" ]; then
  bash tools/abhaengigkeiten.sh --bench
  [ -f "$bau/CMakeCache.txt" ] || cmake -S . -B "$bau" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$bau" -j2 --target netzkamm-bericht fenster-bench >/dev/null
  for zeilen in 1000000 5000000; do generierter_log "$zeilen" >/dev/null; done
  : > "$logs/leer.log"
  unter_xvfb "$0" "$@"
fi

fenster_umgebung "$bau"
l1=$logs/mklog-1000000.log
l5=$logs/mklog-5000000.log

# window: LOG GRENZWERT TAG [--blaettern]; keeps its figures and peak memory (KB)
fenster_lauf() {
  local log=$1 grenze=$2 tag=$3 r
  shift 3
  for r in $(seq "$runden"); do
    /usr/bin/time -o "$aus/$tag.$r.zeit" -f "%M" "$fenster" "$log" "$grenze" "$@" >"$aus/$tag.$r" 2>"$aus/$tag.$r.err" ||
      { cat "$aus/$tag.$r.err" >&2; exit 1; }
  done
}
# console report: LOG GRENZWERT TAG; keeps seconds and peak memory (KB)
bericht_lauf() {
  local log=$1 grenze=$2 tag=$3 r
  for r in $(seq "$runden"); do
    /usr/bin/time -o "$aus/$tag.$r.zeit" -f "%e %M" "$bericht" "$log" "$grenze" >/dev/null
  done
}
# best over the rounds of one figure of the window
fenster_bestes() { for r in $(seq "$runden"); do wert "$2" "$aus/$1.$r"; done | "${3:-min}"; }
spalte() { for r in $(seq "$runden"); do awk -v s="$2" '{ print $s }' "$aus/$1.$r.zeit" | tail -1; done | min; }

cat "$l5" "$l1" >/dev/null  # warm the page cache
fenster_lauf "$leer" 0 f_leer
bericht_lauf "$leer" 0 b_leer
fenster_lauf "$l5" 1000000 f_l5
bericht_lauf "$l5" 1000000 b_l5
fenster_lauf "$l1" 0 f_l1 --blaettern
bericht_lauf "$l1" 0 b_l1

read -r eintraege textbytes < <("$bericht" "$l1" 0 | awk 'NR > 1 { n++; b += length($0) } END { print n, b }')
[ "$eintraege" = "$(wert eintraege "$aus/f_l1.1")" ] || { echo "Fenster und Bericht listen verschieden viel" >&2; exit 1; }

t_f5=$(fenster_bestes f_l5 zeit_s); t_b5=$(spalte b_l5 1)
t_f1=$(fenster_bestes f_l1 zeit_s); t_b1=$(spalte b_l1 1)
m_f1=$(spalte f_l1 1); m_fleer=$(spalte f_leer 1)
m_b1=$(spalte b_l1 2); m_bleer=$(spalte b_leer 2)
luecke=$(fenster_bestes f_l5 luecke_ms); luecke_max=$(fenster_bestes f_l5 luecke_ms max)
bilder=$( { fenster_bestes f_l5 bilder_max_s max; fenster_bestes f_l1 bilder_max_s max; } | max)
rate=$(wert bildrate_hz "$aus/f_l5.1")

echo "L5: $l5 ($(du -m "$l5" | cut -f1) MB), L1: $l1 ($eintraege Einträge bei Grenzwert 0), $runden Runden"
echo "Fenster L5 1000000: $t_f5 s, netzkamm-bericht: $t_b5 s"
echo "Fenster L1 0: $t_f1 s, netzkamm-bericht: $t_b1 s"
awk -v f="$t_f5" -v b="$t_b5" 'BEGIN { printf "1. Zeit Fenster/Bericht, L5, Grenze 1000000: %.2f (Ziel <= 1.3)\n", f / b }'
awk -v f="$t_f1" -v b="$t_b1" 'BEGIN { printf "2. Zeit Fenster/Bericht, L1, Grenze 0: %.2f (Ziel <= 2)\n", f / b }'
awk -v v="$m_f1" -v l="$m_fleer" -v n="$eintraege" -v t="$textbytes" 'BEGIN {
  printf "3a. Speicher Fenster je Eintrag: %.1f Byte (Ziel <= %.1f = 2 x %.1f + 48; Spitze %d MB, leer %d MB)\n",
    (v - l) * 1024 / n, 2 * t / n + 48, t / n, v / 1024, l / 1024 }'
awk -v v="$m_b1" -v l="$m_bleer" -v n="$eintraege" -v t="$textbytes" 'BEGIN {
  printf "3b. Speicher netzkamm-bericht je Eintrag: %.1f Byte (Ziel <= %.1f = 1.5 x %.1f + 32; Spitze %d MB, leer %d MB)\n",
    (v - l) * 1024 / n, 1.5 * t / n + 32, t / n, v / 1024, l / 1024 }'
echo "4a. Längste Zeit ohne Ereignisse, L5: $luecke ms (Ziel <= 50; schlechteste Runde $luecke_max ms)"
echo "    dasselbe auf L1 mit Grenze 0 (zur Auskunft, ohne Ziel): $(fenster_bestes f_l1 luecke_ms) ms"
echo "4b. Kennzahl-Bilder je Sekunde, höchstens: $bilder (Ziel <= Bildrate $rate Hz)"
echo "5a. Liste ans Ende blättern, L1: $(fenster_bestes f_l1 ende_ms) ms (Ziel < 20)"
echo "5b. Liste an den Anfang blättern, L1: $(fenster_bestes f_l1 anfang_ms) ms (Ziel < 20)"
echo "5c. Eine Seite Zeilen neu zeichnen, L1: $(fenster_bestes f_l1 seite_ms) ms (Ziel < 20)"
