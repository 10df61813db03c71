#!/usr/bin/env bash
# Builds and runs the XVM benchmark (bench/xvm_bench.cpp): a load of the XVM settings window on a
# full configuration set (180 settings, 25 files, 1 MB, stored choices for all, catalogue local)
# against `sed -i` making the same replacements, RUNS times each (default 5), and the FTP commands
# of loads from a server at 0 and 5 ms per command. Exits 1 when a goal is missed.
#
#   bench/run_xvm_bench.sh [RUNS]
#
# BUILD_DIR chooses the build folder (default build/); the files are made in a fresh folder below
# TMPDIR (default /tmp), which should be a disk like the one the game lives on, not a tmpfs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target xvm_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-xvm-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/xvm_bench" "$scratch/run" "${1:-5}"
