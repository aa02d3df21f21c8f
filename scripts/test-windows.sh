#!/usr/bin/env bash
# Builds the Qt-free libraries (common, contacts, rate, oscar, chat) and their test suites for
# Windows with MinGW-w64 and runs the tests under wine64, headless: the same cases and the
# same pass/fail rule as the Linux suites. Needs the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "=== windows ==="
# Test discovery and the tests leave wine's server running a minute for the next program; it
# is ours to stop.
trap 'WINEPREFIX=$PWD/build/windows/wine-prefix /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
