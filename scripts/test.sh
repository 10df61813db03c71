#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit, integration, ui).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))" "$@"
