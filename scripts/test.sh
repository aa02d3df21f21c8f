#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a normal build and its
# Debian packages, then the same tests under AddressSanitizer + UndefinedBehaviorSanitizer and
# under ThreadSanitizer, then the Qt-free tests built for Windows under wine, then every fuzz
# target for FUZZ_SECONDS (default 30) each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

run_suite() { # name, extra cmake arguments...
  local name=$1; shift
  echo "=== $name ==="
  cmake -S . -B "build/$name" -G Ninja -DVELMORA_WERROR=ON "$@"
  cmake --build "build/$name" -j "$jobs"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" --timeout 300
}

run_suite release -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The windows on a real X server (Xvfb): a window that does not appear fails the run.
scripts/screenshots.sh build/screenshots
# The Debian packages of the release tree, installed into a scratch root and run from there.
echo "=== packages ==="
scripts/test-packages.sh
run_suite asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=address,undefined -DVELMORA_BENCH=OFF
run_suite tsan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=thread -DVELMORA_BENCH=OFF
scripts/test-windows.sh

# Every fuzz target for a bounded time; a finding fails the run.
echo "=== fuzz ==="
FUZZ_SECONDS=${FUZZ_SECONDS:-30} scripts/fuzz.sh
