#!/usr/bin/env bash
# tools/tsan.sh
# The session layer's tests under ThreadSanitizer: the run on its worker
# thread, the hand-over to the window's timer, closing during a run. Built
# with g++ (-fsanitize=thread) in build-tsan/, only what those tests need;
# any report fails the check.
set -euo pipefail
cd "$(dirname "$0")/.."
bau=build-tsan

flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
if [ ! -f "$bau/CMakeCache.txt" ]; then
  cmake -S . -B "$bau" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
    -DNETZKAMM_FENSTER=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
fi
cmake --build "$bau" -j2 --target sitzung_tests >"$bau/bauen.log" 2>&1 || { tail -n 50 "$bau/bauen.log"; exit 1; }

# nothing suppressed; a report ends the test that caused it
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$bau/tests/sitzung_tests" --gtest_brief=1
