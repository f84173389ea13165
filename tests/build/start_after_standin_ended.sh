#!/usr/bin/env bash
# Opens the client through a copy of `run` whose stand-in server ends by itself, with a failure, before the client
# does. The build, the package check, the server and the client are stand-ins, so only the script's own handling of
# its data folder is at work.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
copy=$PWD/run-copy
rm -rf "$copy"
mkdir -p "$copy/tools" "$copy/tree/build/local/bin"
cp "$source/run" "$copy/tree/run"

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
stub "$copy/tools/dpkg-query" 'echo installed'
stub "$copy/tools/cmake" ':'
stub "$copy/tree/build/local/bin/quorvia-standin" 'echo "{}" >"$1"; exit 3'
stub "$copy/tree/build/local/bin/quorvia" 'sleep 0.2'

status=0
DISPLAY=${DISPLAY:-:0} PATH=$copy/tools:$PATH "$copy/tree/run" || status=$?
rm -rf "$copy"
exit "$status"
