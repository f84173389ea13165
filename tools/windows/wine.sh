#!/usr/bin/env bash
# wine.sh PROGRAM [ARGUMENT...]: runs a Windows console program without a display, in a new Wine prefix that goes
# with it, so that nothing left by an earlier or a simultaneous run can matter.
set -euo pipefail

WINEPREFIX=$(mktemp -d -t quorvia-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=' LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k || true; wineserver -w; rm -rf "$WINEPREFIX"' EXIT

# The first command makes the prefix. The driver takes effect when Wine next starts.
timeout 900 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null >/dev/null 2>&1
wineserver -k || true
wineserver -w
timeout 900 wine "$@" </dev/null
