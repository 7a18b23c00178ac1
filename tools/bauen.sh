#!/usr/bin/env bash
# Configures and builds into build/ (release): everything, or with
# --programme only the window and the console report.
set -euo pipefail
cd "$(dirname "$0")/.."
ziel=()
if [ "${1:-}" = --programme ]; then
  ziel=(--target programme)
  shift
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)" "${ziel[@]}"
