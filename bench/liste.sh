#!/usr/bin/env bash
# Logs whose lines are nearly all listed: the console report against mawk and
# sort doing the same job, the window against the console report, the window's
# answers and scrolling with millions of entries, and the memory per entry.
# Every figure is measured in the same run as its reference, page cache warm,
# best of the rounds; the rounds take turns, so a busy machine slows both sides.
#   bash bench/liste.sh [RUNDEN]    (default 3)
# NETZKAMM_BAU names the build folder (default build; one without a
# CMakeCache.txt is used as it is, to measure older programs).
# NETZKAMM_MKLOG names the log generator (default tools/mklog.py).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/hilfen.sh
runden=${1:-3}
bau=${NETZKAMM_BAU:-build}
mklog=${NETZKAMM_MKLOG:-tools/mklog.py}

if [ -z "${NETZKAMM_BENCH_X:-}" ]; then
  bash tools/abhaengigkeiten.sh --bench
  if [ "$bau" = build ] && [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  if [ -f "$bau/CMakeCache.txt" ]; then
    cmake --build "$bau" -j2 --target netzkamm-bericht fenster-bench >/dev/null
  fi
  # every line listed at the default limit
  [ -s "$logs/liste-1000000.log" ] || python3 "$mklog" 1000000 "$logs/liste-1000000.log" --seed 3 --big-share 1.0
  # twice as many entries: what each one more costs, without what a run holds whatever it lists
  [ -s "$logs/liste-2000000.log" ] || cat "$logs/liste-1000000.log" "$logs/liste-1000000.log" >"$logs/liste-2000000.log"
  [ -s "$logs/mklog-5000000.log" ] || python3 "$mklog" 5000000 "$logs/mklog-5000000.log"
  : > "$logs/leer.log"
  unter_xvfb "$0" "$@"
fi

fenster_umgebung "$bau"
l=$logs/liste-1000000.log
l2=$logs/liste-2000000.log
l5=$logs/mklog-5000000.log

# TAG COMMAND...: one timed run; keeps "seconds peak-KB user system" in $aus/TAG.RUNDE
lauf() {
  local tag=$1
  shift
  /usr/bin/time -o "$aus/$tag.$r.zeit" -f "%e %M %U %S" "$@" >"$aus/$tag.$r" 2>"$aus/$tag.$r.err" ||
    { echo "$tag:" >&2; cat "$aus/$tag.$r.err" >&2; exit 1; }
}
# the reference: sizes above 1000000 with their address, sorted by size
awk_sort() {
  mawk -F'"' '{split($3,a," "); s=a[2]+0; if (s>1000000) {split($2,b," "); print s, b[2]}}' "$1" | LC_ALL=C sort -n
}
export -f awk_sort
zeit() { for q in $(seq "$runden"); do awk '{ print $1 }' "$aus/$1.$q.zeit" | tail -1; done | min; }
# processor time of all threads and children: on a busy machine it tells more than the clock
cpu() { for q in $(seq "$runden"); do awk '{ print $3 + $4 }' "$aus/$1.$q.zeit" | tail -1; done | min; }
speicher() { for q in $(seq "$runden"); do awk '{ print $2 }' "$aus/$1.$q.zeit" | tail -1; done | min; }
fwert() { for q in $(seq "$runden"); do wert "$2" "$aus/$1.$q"; done | "${3:-min}"; }

cat "$l" "$l5" >/dev/null  # warm the page cache
for r in $(seq "$runden"); do
  lauf b_leer "$bericht" "$leer" 0
  lauf f_leer "$fenster" "$leer" 0
  lauf awk bash -c 'awk_sort "$0"' "$l"
  lauf b_l "$bericht" "$l" 1000000
  lauf f_l "$fenster" "$l" 1000000
  lauf b_l2 "$bericht" "$l2" 1000000
  lauf f_l2 "$fenster" "$l2" 1000000
  lauf wc wc -l "$l5"
  lauf b_l5 "$bericht" "$l5" 1000000
  lauf f_l5 "$fenster" "$l5" 1000000
  lauf b_l5_0 "$bericht" "$l5" 0
  lauf f_l5_0 "$fenster" "$l5" 0 --blaettern
done

eintraege=$(($(wc -l <"$aus/b_l.1") - 1))
textbytes=$(tail -n +2 "$aus/b_l.1" | wc -c)
textbytes=$((textbytes - eintraege))
[ "$eintraege" = "$(wert eintraege "$aus/f_l.1")" ] || { echo "Fenster und Bericht listen verschieden viel" >&2; exit 1; }

t_awk=$(zeit awk); t_b=$(zeit b_l); t_f=$(fwert f_l zeit_s)
t_wc=$(zeit wc); t_b5=$(zeit b_l5); t_f5=$(fwert f_l5 zeit_s)
t_b50=$(zeit b_l5_0); t_f50=$(fwert f_l5_0 zeit_s)
streuung() { for q in $(seq "$runden"); do awk '{ print $1 }' "$aus/$1.$q.zeit" | tail -1; done | sort -g | tr '\n' ' '; }

echo "L: $l ($eintraege Einträge, $((textbytes / eintraege)) Byte Text im Mittel), L5: $l5, $runden Runden"
echo "Zeiten je Runde (s): Bericht L $(streuung b_l)| mawk+sort $(streuung awk)| Fenster L $(for q in $(seq "$runden"); do wert zeit_s "$aus/f_l.$q"; done | tr '\n' ' ')"
awk -v b="$t_b" -v a="$t_awk" 'BEGIN { printf "1. Bericht/mawk+sort, L: %.3f (%.3f s / %.3f s; Ziel <= 0.5)\n", b / a, b, a }'
awk -v f="$t_f" -v b="$t_b" 'BEGIN { printf "2. Fenster/Bericht, L: %.2f (%.3f s / %.3f s; Ziel <= 1.3)\n", f / b, f, b }'
awk -v b="$(cpu b_l)" -v a="$(cpu awk)" -v f="$(cpu f_l)" -v l="$(cpu f_leer)" 'BEGIN {
  printf "1c/2c. Prozessorzeit: Bericht %.2f s, mawk+sort %.2f s (%.3f), Fenster ohne Start %.2f s (%.2f x Bericht)\n",
    b, a, b / a, f - l, (f - l) / b }'
echo "3a. Längste Zeit ohne Ereignisse, L5 Grenze 0: $(fwert f_l5_0 luecke_ms) ms (Ziel <= 50; schlechteste Runde $(fwert f_l5_0 luecke_ms max) ms; $(wert eintraege "$aus/f_l5_0.1") Einträge)"
echo "3b. Blättern, L5 Grenze 0: ans Ende $(fwert f_l5_0 ende_ms) ms, an den Anfang $(fwert f_l5_0 anfang_ms) ms, eine Seite $(fwert f_l5_0 seite_ms) ms (Ziel < 20)"
awk -v v="$(speicher f_l)" -v l="$(speicher f_leer)" -v n="$eintraege" 'BEGIN {
  printf "4a. Speicher Fenster je Eintrag, L: %.1f Byte (Ziel <= 88)\n", (v - l) * 1024 / n }'
awk -v v="$(speicher b_l)" -v l="$(speicher b_leer)" -v n="$eintraege" 'BEGIN {
  printf "4b. Speicher Bericht je Eintrag, L: %.1f Byte (Ziel <= 80)\n", (v - l) * 1024 / n }'
awk -v f1="$(speicher f_l)" -v f2="$(speicher f_l2)" -v b1="$(speicher b_l)" -v b2="$(speicher b_l2)" -v n="$eintraege" 'BEGIN {
  printf "4c. Speicher je weiterem Eintrag (L -> 2 L): Fenster %.1f Byte, Bericht %.1f Byte\n", (f2 - f1) * 1024 / n, (b2 - b1) * 1024 / n }'
awk -v b="$t_b5" -v w="$t_wc" 'BEGIN { printf "5a. Bericht/wc -l, L5 Grenze 1000000: %.2f (%.3f s / %.3f s)\n", b / w, b, w }'
awk -v f="$t_f5" -v b="$t_b5" 'BEGIN { printf "5b. Fenster/Bericht, L5 Grenze 1000000: %.2f\n", f / b }'
awk -v f="$t_f50" -v b="$t_b50" 'BEGIN { printf "5c. Fenster/Bericht, L5 Grenze 0: %.2f (%.3f s / %.3f s)\n", f / b, f, b }'
