#!/usr/bin/env bash
# Compressed logs: the console report on a .gz and a .zst against the
# standard tools only decompressing and counting lines (`gzip -dc | wc -l`,
# `zstd -dc | wc -l`), in the same run, page cache warm, best of a few runs;
# checks that both reports equal the plain log's byte for byte; the gzip
# decompressors side by side; peak memory on a gzip holding one 1 GB line.
#   bash bench/entpacken.sh [ZEILEN]    (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/abhaengigkeiten.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target netzkamm-bericht entpacken-bench >/dev/null

zeilen=${1:-1000000}
source bench/hilfen.sh
log=$(generierter_log "$zeilen")
[ -s "$log.gz" ] || gzip -6 -c "$log" >"$log.gz"
[ -s "$log.zst" ] || zstd -3 -q -c "$log" >"$log.zst"

cat "$log" "$log.gz" "$log.zst" >/dev/null  # warm the page cache
"$bericht" "$log" >"$logs/klar.txt"
gleich=ja
for endung in gz zst; do
  "$bericht" "$log.$endung" >"$logs/$endung.txt"
  cmp -s "$logs/klar.txt" "$logs/$endung.txt" || { gleich=nein; echo "ABWEICHUNG: .$endung"; }
done

t_gzip=$(bestzeit sh -c "gzip -dc '$log.gz' | wc -l")
t_bericht_gz=$(bestzeit "$bericht" "$log.gz")
t_zstd=$(bestzeit sh -c "zstd -dc '$log.zst' | wc -l")
t_bericht_zst=$(bestzeit "$bericht" "$log.zst")
t_bericht=$(bestzeit "$bericht" "$log")

echo "Datei: $log ($(du -m "$log" | cut -f1) MB, $zeilen Zeilen; .gz $(du -m "$log.gz" | cut -f1) MB, .zst $(du -m "$log.zst" | cut -f1) MB)"
echo "netzkamm-bericht LOG:     $t_bericht s"
echo "gzip -dc LOG.gz | wc -l:  $t_gzip s"
echo "netzkamm-bericht LOG.gz:  $t_bericht_gz s"
echo "zstd -dc LOG.zst | wc -l: $t_zstd s"
echo "netzkamm-bericht LOG.zst: $t_bericht_zst s"
awk -v b="$t_bericht_gz" -v w="$t_gzip" 'BEGIN { printf "Verhaeltnis bericht .gz / gzip -dc|wc:  %.2f (Ziel <= 0.5)\n", b / w }'
awk -v b="$t_bericht_zst" -v w="$t_zstd" 'BEGIN { printf "Verhaeltnis bericht .zst / zstd -dc|wc: %.2f (Ziel <= 1.2)\n", b / w }'
echo "Ausgaben gleich der des Klartexts: $gleich"

echo "gzip-Entpacker im Vergleich (nur Entpacken, Datei im Speicher):"
build/bench/entpacken-bench "$log.gz" 5 | sed 's/^/  /'

# peak memory on a gzip of one single 1 GB line
gross=$logs/eine-zeile-1g.log.gz
if [ ! -s "$gross" ]; then
  { printf '10.0.0.1 - - [15/Dec/2026:00:00:00 +0100] "GET http://www.example.com/riesig HTTP/1.1" 200 4700000000 '
    head -c 1073741824 /dev/zero | tr '\0' 'x'
    printf '\r\n'; } | gzip -1 >"$gross"
fi
/usr/bin/time -o "$logs/zeit" -f "%M" "$bericht" "$gross" >/dev/null
spitze=$(tail -1 "$logs/zeit")
echo "Spitzenspeicher bei einer gzip-Zeile von 1 GB: $((spitze / 1024)) MB (Ziel <= 32 MB)"
[ "$gleich" = ja ]
