#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the rate replay of a flooded chat
# against a simulated server, and the cost per packet of building, parsing and queueing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
cmake --build build/bench -j "$(nproc)"
for bench in build/bench/bench/*_bench; do
  echo "=== $(basename "$bench") ==="
  "$bench"
done
