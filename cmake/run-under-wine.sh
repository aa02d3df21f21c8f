#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the cross build under wine, headless and quiet:
#   run-under-wine.sh WINE PREFIX PROGRAM [ARGUMENTS...]
# The first program started in a wine prefix also starts wine's background services, which
# inherit its standard output. Started from a pipe (ctest, test discovery), they would hold
# that pipe open and leave its reader waiting, so the services are started first, by wineboot
# with its output elsewhere, under a lock so that programs started side by side wait for them.
set -eu
wine=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all
# No prompts to install wine's .NET and HTML engines, which nothing here uses.
export WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY WAYLAND_DISPLAY

wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

mkdir -p "$WINEPREFIX"
(
  flock 9
  # Exit code 0: no server was running for the prefix and this one has just been started; it
  # stays a minute after its last program so that a test run does not start it again and again.
  # Neither it nor the services get the lock's descriptor: they would hold the lock for good.
  if "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
