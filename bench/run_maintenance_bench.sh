#!/usr/bin/env bash
# Builds and runs the maintenance benchmark (bench/maintenance_bench.cpp): the cleaning of a game
# folder's mods and res_mods against `rm -rf`, and switching race mode on with a local package
# against `mv` + `cp -a`, on a generated 200 MB tree of 5,000 files, RUNS times each (default 5),
# and prints the medians and ratios. Exits 1 when a ratio misses its goal.
#
#   bench/run_maintenance_bench.sh [RUNS]
#
# BUILD_DIR chooses the build folder (default build/); the tree is made in a fresh folder below
# TMPDIR (default /tmp), which should be a disk like the one the game lives on, not a tmpfs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target maintenance_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bench/maintenance_bench" "$scratch" "${1:-5}"
