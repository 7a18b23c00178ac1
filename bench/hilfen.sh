# Shared by the benchmark scripts (sourced, not run): the log folder, a
# generated log of a given length, and the best of a few timed runs.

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
