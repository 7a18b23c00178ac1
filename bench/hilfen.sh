# Shared by the benchmark scripts (sourced, not run): the log folder, a
# generated log of a given length, the best of a few timed runs, small column
# helpers, the virtual display the window runs on, and the real window timed
# against the report.

logs=bench/logs
mkdir -p "$logs"
bericht=build/bericht/netzkamm-bericht

# the generator's log of ZEILEN lines, made once and kept in bench/logs
generierter_log() {
  local log=$logs/mklog-$1.log
  [ -s "$log" ] || python3 tools/mklog.py "$1" "$log"
  echo "$log"
}

# best of N wall-clock seconds of a command
bestzeit() {
  local beste=""
  for _ in 1 2 3 4 5; do
    local t
    /usr/bin/time -o "$logs/zeit" -f "%e" "$@" >/dev/null 2>&1
    t=$(tail -1 "$logs/zeit")
    if [ -z "$beste" ] || awk -v a="$t" -v b="$beste" 'BEGIN{exit !(a<b)}'; then beste=$t; fi
  done
  echo "$beste"
}

# ART ARGS...: one timed run of ARGS, its output kept in $logs/messung-ART.out;
# keeps the fewest wall-clock seconds so far in zeit_ART (to the millisecond:
# time's own count has hundredths only), the fewest CPU seconds (user and
# system) in cpu_ART, and the last peak memory (KB) in speicher_ART. Scripts
# whose rounds take turns call it once a round for each.
messen() {
  local art=$1
  shift
  local anfang ende
  # the last round's output gone before the clock starts: cutting a file of
  # hundreds of MB (per client) to nothing is the shell's work, not the run's
  rm -f "$logs/messung-$art.out"
  anfang=$(date +%s%N)
  /usr/bin/time -o "$logs/zeit" -f "%U %S %M" "$@" >"$logs/messung-$art.out" 2>/dev/null
  ende=$(date +%s%N)
  local t u s m
  read -r u s m <"$logs/zeit"
  t=$(awk -v a="$anfang" -v e="$ende" 'BEGIN { printf "%.3f", (e - a) / 1e9 }')
  local c
  c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
  local zeit=zeit_$art cpu=cpu_$art
  if [ -z "${!zeit:-}" ] || awk -v a="$t" -v b="${!zeit}" 'BEGIN { exit !(a < b) }'; then printf -v "$zeit" '%s' "$t"; fi
  if [ -z "${!cpu:-}" ] || awk -v a="$c" -v b="${!cpu}" 'BEGIN { exit !(a < b) }'; then printf -v "$cpu" '%s' "$c"; fi
  printf -v "speicher_$art" '%s' "$m"
}

# smallest / largest of a column of numbers
min() { sort -g | head -1; }
max() { sort -g | tail -1; }
# the value of one "name value" line of a program's output
wert() { awk -v n="$1" '$1 == n { print $2 }' "$2"; }

# SCRIPT ARGS...: runs the calling script again on a virtual X display, one for
# every run of the window; the script knows it is there by NETZKAMM_BENCH_X
unter_xvfb() { NETZKAMM_BENCH_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$@"; }

# BAU: on the virtual display, the programs of build folder BAU ($bericht,
# $fenster), an empty log ($leer) and a folder for the runs' outputs ($aus)
fenster_umgebung() {
  export QT_QPA_PLATFORM=xcb
  leer=$logs/leer.log
  bericht=$1/bericht/netzkamm-bericht
  fenster=$1/bench/fenster-bench
  aus=$(mktemp -d)
  trap 'rm -rf "$aus"' EXIT
}

# The real window against the report on the display at hand (bench/fenster_echt.py),
# NETZKAMM_PROGRAMM, NETZKAMM_BERICHT, NETZKAMM_RUNDEN, NETZKAMM_LOG and
# NETZKAMM_GRENZE set: the best times, each less the same on an empty log, their
# ratio against ZIEL, the median of the rounds' own ratios, and the load the
# machine was under meanwhile.
fenster_gegen_bericht() {
  local ziel=$1 zeiten last_vorher t_voll t_leer t_bericht t_bericht_leer median
  export NETZKAMM_LEER=$logs/leer.log
  : > "$NETZKAMM_LEER"
  cat "$NETZKAMM_LOG" >/dev/null
  last_vorher=$(cut -d' ' -f1-3 /proc/loadavg)
  zeiten=$(python3 bench/fenster_echt.py)
  read -r t_voll t_leer t_bericht t_bericht_leer median <<<"$zeiten"
  echo "Log: $NETZKAMM_LOG ($(du -mL "$NETZKAMM_LOG" | cut -f1) MB), Grenzwert $NETZKAMM_GRENZE, $NETZKAMM_RUNDEN Runden, Kerne: ${NETZKAMM_KERNE:-alle}"
  echo "Fenster bis Fertig!: $t_voll s, auf leerem Log: $t_leer s"
  echo "netzkamm-bericht: $t_bericht s, auf leerem Log: $t_bericht_leer s"
  echo "Last (1, 5, 15 min) vorher: $last_vorher, nachher: $(cut -d' ' -f1-3 /proc/loadavg)"
  awk -v f="$t_voll" -v fl="$t_leer" -v b="$t_bericht" -v bl="$t_bericht_leer" -v z="$ziel" \
    'BEGIN { printf "Zeit echtes Fenster/Bericht (je weniger leeres Log): %.2f (Ziel <= %s)\n", (f - fl) / (b - bl), z }'
  echo "Median der Runden: $median"
}
