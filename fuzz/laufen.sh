#!/bin/bash
# fuzz/laufen.sh [SEKUNDEN]
# Builds the libFuzzer targets (clang++-14, ASan + UBSan) in build-fuzz/ and
# runs each of them for SEKUNDEN seconds (default 60), printing the inputs
# each tried per second. With 0 it only replays the seed corpus, a quick
# check that the targets build and hold.
# New inputs go to build-fuzz/korpus/<target>, findings to build-fuzz/funde/;
# the seeds in fuzz/korpus/ are read, never written.
set -euo pipefail
sekunden=${1:-60}
wurzel=$(cd "$(dirname "$0")/.." && pwd)
bau=$wurzel/build-fuzz

if [ ! -f "$bau/CMakeCache.txt" ]; then
  cmake -S "$wurzel" -B "$bau" -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNETZKAMM_FUZZ=ON -DNETZKAMM_TESTS=OFF \
    -DNETZKAMM_FENSTER=OFF >/dev/null
fi
cmake --build "$bau" -j2 --target zahl_fuzz zerlegen_fuzz zeilen_fuzz entpacken_fuzz >/dev/null

declare -A laenge=([zahl]=64 [zerlegen]=4096 [zeilen]=4096 [entpacken]=8192)
fehler=0
for ziel in zahl zerlegen zeilen entpacken; do
  mkdir -p "$bau/korpus/$ziel" "$bau/funde/$ziel"
  if [ "$sekunden" -eq 0 ]; then
    lauf=(-runs=0)
  else
    lauf=(-max_total_time="$sekunden" -max_len="${laenge[$ziel]}")
  fi
  echo "== $ziel (${sekunden}s)"
  # the decompression target caps the windows a stream may ask for at 16 MiB
  if ! "$bau/fuzz/${ziel}_fuzz" "${lauf[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$bau/funde/$ziel/" "$bau/korpus/$ziel" "$wurzel/fuzz/korpus/$ziel" \
      >"$bau/$ziel.log" 2>&1; then
    fehler=1
    tail -n 40 "$bau/$ziel.log"
    echo "FEHLER: $ziel, Fund in $bau/funde/$ziel/"
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$bau/$ziel.log" || true
    # what a minute of fuzzing is worth: inputs tried per second
    # (a replay of the seeds alone takes no measurable time and says nothing)
    if [ "$sekunden" -gt 0 ]; then
      awk '/^stat::average_exec_per_sec:/ { print "'"$ziel"': " $2 " Eingaben/s" }' "$bau/$ziel.log"
    fi
  fi
done
exit $fehler
