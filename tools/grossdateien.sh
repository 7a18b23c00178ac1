#!/usr/bin/env bash
# tools/grossdateien.sh [PROGRAMM]
# The console report on files past the 32-bit range, too slow for the unit
# tests: a log of 3 GB whose sums and sizes pass 32 bits, and a single line of
# 3 GB (a sparse hole) with its request at the very end. Needs about 3 GB of
# free disk space for a moment.
set -euo pipefail
cd "$(dirname "$0")/.."
programm=${1:-build/bericht/netzkamm-bericht}
ordner=$(mktemp -d "${TMPDIR:-/tmp}/netzkamm-gross.XXXXXX")
trap 'rm -rf "$ordner"' EXIT
fehler=0

pruefen() {  # name, expected output, log, limit
  local ist
  ist=$("$programm" "$3" "$4" 2>&1) || { echo "FEHLER $1: Status $?: $ist"; fehler=1; return; }
  if [ "$ist" = "$2" ]; then echo "ok $1"; else
    echo "FEHLER $1"; diff <(echo "$2") <(echo "$ist") | head -n 10; fehler=1
  fi
}

# 3 GB of the same line, each of 2^32/3 bytes (not listed), and one last
# download of 4.7 GB
zeile='h - - [15/Dec/2026:10:00:00 +0100] "GET http://www.example.com/d.bin HTTP/1.1" 200 1431655765 "-"'
anzahl_gleich=$(( (3 << 30) / (${#zeile} + 2) ))
python3 tools/mklog.py "$anzahl_gleich" "$ordner/drei.log" --line "$zeile"
printf '%s\r\n' 'h - - [t] "GET http://www.example.com/gross.iso HTTP/1.1" 200 4700000000 "-"' >>"$ordner/drei.log"
anzahl=$(( anzahl_gleich + 1 ))
summe=$(( anzahl_gleich * 1431655765 + 4700000000 ))
erwartet=$(python3 - "$anzahl" "$summe" <<'PY'
import sys
from decimal import Decimal, ROUND_HALF_UP
anzahl, summe = int(sys.argv[1]), int(sys.argv[2])
punkte = lambda n: f"{n:,}".replace(",", ".")
prozent = (Decimal(4700000000) * 100 / Decimal(summe)).quantize(Decimal("0.01"), ROUND_HALF_UP)
print(f"{punkte(anzahl)} WWW-Anfragen, {punkte(summe)} Byte Gesamtdownload, {prozent} % über Dateigrenzgröße.")
print("  4.700.000.000 http://www.example.com/gross.iso")
PY
)
pruefen "3 GB Zeilen" "$erwartet" "$ordner/drei.log" 2.000.000.000
rm -f "$ordner/drei.log"

# one line of 3 GB: NUL bytes (a sparse hole) up to the request at its end
truncate -s $((3 << 30)) "$ordner/zeile.log"
printf '"GET /ende HTTP/1.0" 200 3000000000 -\r\nh "GET /b HTTP/1.0" 200 2 -\r\n' >>"$ordner/zeile.log"
pruefen "3-GB-Zeile" "2 WWW-Anfragen, 3.000.000.002 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.
  3.000.000.000 /ende" "$ordner/zeile.log" 1000000
exit $fehler
