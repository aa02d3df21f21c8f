#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a normal build and its
# Debian packages, then the same tests under AddressSanitizer + UndefinedBehaviorSanitizer and
# under ThreadSanitizer, then the Qt-free tests built for Windows under wine, then every fuzz
# target for FUZZ_SECONDS (default 30) each. The format check comes first: it takes seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

run_suite() { # preset (CMakePresets.json): configure, build and test into build/<preset>
  echo "=== $1 ==="
  cmake --preset "$1"
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

# Every C++ file as .clang-format has it; a file that is not fails the run at once.
scripts/check-format.sh
run_suite release
# The windows on a real X server (Xvfb): a window that does not appear fails the run.
scripts/screenshots.sh build/screenshots
# The Debian packages of the release tree, installed into a scratch root and run from there.
echo "=== packages ==="
scripts/test-packages.sh
run_suite asan
run_suite tsan
scripts/test-windows.sh

# Every fuzz target for a bounded time; a finding fails the run.
echo "=== fuzz ==="
FUZZ_SECONDS=${FUZZ_SECONDS:-30} scripts/fuzz.sh
