#!/usr/bin/env bash
# tools/sanitizer.sh [--immer]
# Builds everything a second time in build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer (any finding is fatal) and runs the whole CTest
# suite there. When the sources have not changed since the last clean run, it
# says so and stops at once (--immer runs it all the same).
set -euo pipefail
cd "$(dirname "$0")/.."
bau=build-asan

# everything that can change the outcome, committed or not
stand=$( { git ls-files -co --exclude-standard -- . ':!build*' | LC_ALL=C sort \
           | xargs -d '\n' sha1sum 2>/dev/null; } | sha1sum | cut -c1-40)
if [ "${1:-}" != "--immer" ] && [ -f "$bau/gruen" ] && [ "$(cat "$bau/gruen")" = "$stand" ]; then
  echo "sanitizer: unverändert seit dem letzten sauberen Lauf, nichts zu tun"
  exit 0
fi
rm -f "$bau/gruen"

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
if [ ! -f "$bau/CMakeCache.txt" ]; then
  cmake -S . -B "$bau" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$bau" -j2 >"$bau/bauen.log" 2>&1 || { tail -n 50 "$bau/bauen.log"; exit 1; }

# leak checks on, and nothing suppressed: the window's tests end clean
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$bau" --output-on-failure -j2 --timeout 600
echo "$stand" >"$bau/gruen"
