#!/usr/bin/env bash
# Pictures of the desktop program's windows on a real X server: starts Xvfb with a window
# manager (for the title bars) and a tray host, runs velmora-window-tour against its in-process
# local server and saves the pictures under docs/ (or the folder given). Fails when a window does
# not appear or a picture is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-$root/build/release}
output=${1:-$root/docs}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmora-window-tour

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A display number nobody uses.
display=
for n in $(seq 90 130); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "screenshots.sh: no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 800x520x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || { echo "screenshots.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
DISPLAY=$display trayer --edge bottom --align right --widthtype pixel --width 64 --heighttype pixel \
    --height 24 --transparent false >/dev/null 2>&1 &
pids+=($!)
sleep 1 # the tray host registers itself before the program looks for a tray

mkdir -p "$output"
DISPLAY=$display QT_QPA_PLATFORM=xcb timeout 300 "$build/tools/velmora-window-tour" "$output"
for name in main-window-offline main-window-online own-account-dialog chat-list-dialog ban-dialog \
    contact-picker private-message-window settings-general settings-administration settings-bot \
    settings-more-1 settings-more-2 settings-commands; do
    [[ -s $output/$name.png ]] || { echo "screenshots.sh: $name.png is missing" >&2; exit 1; }
done
echo "screenshots saved in $output"
