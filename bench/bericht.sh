#!/usr/bin/env bash
# Speed and memory of the console report, against wc -l and an awk one-liner
# doing the same job, on the same file in the same run. Each time is the best
# of a few runs with the page cache warm.
#   bash bench/bericht.sh [ZEILEN]    (default 5000000, about 750 MB)
# NETZKAMM_VERGLEICH names the build folder of an older report, timed and
# measured beside this one in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/abhaengigkeiten.sh --bench
bash tools/bauen.sh >/dev/null

zeilen=${1:-5000000}
source bench/hilfen.sh
log=$(generierter_log "$zeilen")
vergleich=${NETZKAMM_VERGLEICH:+$NETZKAMM_VERGLEICH/bericht/netzkamm-bericht}

cat "$log" >/dev/null  # warm the page cache
t_wc=$(bestzeit wc -l "$log")
t_bericht=$(bestzeit "$bericht" "$log")
[ -z "$vergleich" ] || t_vergleich=$(bestzeit "$vergleich" "$log")
awkprogramm='{ split($3, f, " "); s += f[2]; if (f[2] > 1000000) print f[2], $2 } END { print NR, s > "/dev/stderr" }'
t_awk=$(bestzeit sh -c "mawk -F'\"' '$awkprogramm' '$log' | sort -n")

# the same number of lines of Squid's native log
squidlog=$logs/squid-$zeilen.log
[ -s "$squidlog" ] || python3 tools/mklog.py "$zeilen" "$squidlog" --squid
cat "$squidlog" >/dev/null
t_swc=$(bestzeit wc -l "$squidlog")
t_sbericht=$(bestzeit "$bericht" "$squidlog")

echo "Datei: $log ($(du -m "$log" | cut -f1) MB, $zeilen Zeilen)"
echo "wc -l:            $t_wc s"
echo "netzkamm-bericht: $t_bericht s"
echo "mawk | sort -n:   $t_awk s"
awk -v b="$t_bericht" -v w="$t_wc" 'BEGIN { printf "Verhaeltnis bericht/wc:  %.2f (Ziel <= 3)\n", b / w }'
awk -v b="$t_bericht" -v a="$t_awk" 'BEGIN { printf "Verhaeltnis bericht/awk: %.3f (Ziel <= 0.2)\n", b / a }'
if [ -n "$vergleich" ]; then
  echo "Vergleich $vergleich: $t_vergleich s"
  awk -v b="$t_vergleich" -v w="$t_wc" 'BEGIN { printf "Verhaeltnis Vergleich/wc:  %.2f\n", b / w }'
fi
# What the lines' times cost: a range over all lines, figures per hour and day
NETZKAMM_GEBAUT=1 bash bench/zeit.sh
# Figures per client: the generator's clients are nearly all different, so
# this writes some four million lines; an office's log has its thousand.
NETZKAMM_GEBAUT=1 bash bench/clients.sh "$zeilen"
# the HTML page, with every line's time and size
NETZKAMM_GEBAUT=1 bash bench/bericht_html.sh "$zeilen"
buero=$logs/mklog-$zeilen-clients-1000.log
[ -s "$buero" ] || python3 tools/mklog.py "$zeilen" "$buero" --clients 1000
cat "$buero" >/dev/null
t_bbericht=$(bestzeit "$bericht" "$buero")
t_bclients=$(bestzeit "$bericht" --je-client "$buero")
echo "Dieselben Zeilen von 1000 Clients: netzkamm-bericht $t_bbericht s, --je-client $t_bclients s"
awk -v c="$t_bclients" -v b="$t_bbericht" 'BEGIN { printf "Verhaeltnis je-client/bericht, 1000 Clients: %.2f\n", c / b }'
echo "Squid-Log: $squidlog ($(du -m "$squidlog" | cut -f1) MB): wc -l $t_swc s, netzkamm-bericht $t_sbericht s"
awk -v b="$t_sbericht" -v w="$t_swc" 'BEGIN { printf "Verhaeltnis bericht/wc, Squid: %.2f (Ziel <= 3)\n", b / w }'

# memory per listed entry: a log whose every line is listed, against an empty one
liste=$logs/liste-1000000.log
[ -s "$liste" ] || python3 tools/mklog.py 1000000 "$liste" --seed 3 --big-share 1.0
: >"$logs/leer.log"
for programm in "$bericht" $vergleich; do
  /usr/bin/time -o "$logs/zeit" -f "%M" "$programm" "$logs/leer.log" >/dev/null
  leer=$(tail -1 "$logs/zeit")
  /usr/bin/time -o "$logs/zeit" -f "%M" "$programm" "$liste" >"$logs/liste.txt"
  voll=$(tail -1 "$logs/zeit")
  eintraege=$(($(wc -l <"$logs/liste.txt") - 1))
  awk -v v="$voll" -v l="$leer" -v n="$eintraege" -v p="$programm" \
    'BEGIN { printf "Speicher je gelistetem Eintrag (%s, %d Eintraege): %.1f Byte\n", p, n, (v - l) * 1024 / n }'
done

# peak memory on a file of one single 1 GB line
gross=$logs/eine-zeile-1g.log
if [ ! -s "$gross" ]; then
  { printf '10.0.0.1 - - [15/Dec/2026:00:00:00 +0100] "GET http://www.example.com/riesig HTTP/1.1" 200 4700000000 '
    head -c 1073741824 /dev/zero | tr '\0' 'x'
    printf '\r\n'; } > "$gross"
fi
/usr/bin/time -o "$logs/zeit" -f "%M" "$bericht" "$gross" >/dev/null
spitze=$(tail -1 "$logs/zeit")
echo "Spitzenspeicher bei einer Zeile von 1 GB: $((spitze / 1024)) MB (Ziel <= 32 MB)"

# Signed download addresses: every line's query must be read across, in lines
# that fit the reader's buffer and in lines that stream past it. The total is
# checked against the awk one-liner, which these lines do not mislead.
for abfrage in 50000 200000; do
  slog=$logs/signiert-$abfrage.log
  [ -s "$slog" ] || python3 tools/mklog.py 1000 "$slog" --query-bytes "$abfrage"
  cat "$slog" >/dev/null
  # ten runs per timing: one takes about as long as the clock's resolution
  zehnmal='for _ in 1 2 3 4 5 6 7 8 9 10; do "$0" "$@" >/dev/null; done'
  t_swc=$(bestzeit sh -c "$zehnmal" wc -l "$slog" | awk '{ printf "%.3f", $1 / 10 }')
  t_sbericht=$(bestzeit sh -c "$zehnmal" "$bericht" "$slog" | awk '{ printf "%.3f", $1 / 10 }')
  soll=$(mawk -F'"' '{ split($3, f, " "); s += f[2] } END { printf "%.0f", s }' "$slog")
  ist=$("$bericht" "$slog" | head -1 | sed -E 's/^[0-9.]+ WWW-Anfragen, ([0-9.]+) Byte.*/\1/' | tr -d .)
  echo "Signierte Adressen, Abfragen von $abfrage Byte ($(du -m "$slog" | cut -f1) MB, 1000 Zeilen):"
  echo "  wc -l $t_swc s, netzkamm-bericht $t_sbericht s"
  awk -v b="$t_sbericht" -v w="$t_swc" 'BEGIN { printf "  Verhaeltnis bericht/wc: %.2f (Ziel <= 3)\n", b / w }'
  if [ "$ist" = "$soll" ]; then echo "  Summe $ist Byte, wie awk sie zaehlt"; else echo "  FEHLER: Summe $ist Byte, awk zaehlt $soll"; fi
done
