#!/usr/bin/env bash
# The native fuzz targets' short pass: SECONDS per target. Skipped (77) where
# the targets or clang are not there.
set -euo pipefail
native="$(dirname "$0")/native/run.sh"
[[ -f $native ]] || { echo "no native fuzz targets in this tree"; exit 77; }
command -v clang++-14 >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 || { echo "clang is not installed"; exit 77; }
exec bash "$native" "$@"
