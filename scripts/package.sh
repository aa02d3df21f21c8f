#!/usr/bin/env bash
# Builds the Debian packages velmora, velmora-bot and velmora-tools from the release tree
# (build/release) into build/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
out=build/packages
# cpack installs without building everything first: the tests and benchmarks are not packaged.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velmora velmora-bot velmora-account oscar-server icq-user
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$OLDPWD/$out")
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
