#!/usr/bin/env bash
# Builds and runs the skin manager benchmark (bench/skins_bench.cpp): a walk over a generated tree
# of 3,000 skins against `lftp find` (a recursive listing), the previews of 60 tanks cold and warm against
# `lftp mirror --parallel=4`, and installs of a 50 MB skin and a 30-skin collection against
# `lftp get` + `unzip -o` + `cp -a`, with the server holding every command DELAY_MS (default 5).
# Exits 1 when a goal is missed.
#
#   bench/run_skins_bench.sh [DELAY_MS]
#
# BUILD_DIR chooses the build folder (default build/); the files are made in a fresh folder below
# TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target skins_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-skins-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/skins_bench" "$scratch/run" "${1:-5}"
