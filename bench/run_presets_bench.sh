#!/usr/bin/env bash
# Builds and runs the presets benchmark (bench/presets_bench.cpp): the install of a preset of 50
# mods (150 MB in 4,000 files, all in the library) from "Install this Preset" to the end of the
# run against `rm -rf mods res_mods` plus `cp -a` of the same payloads, RUNS times each (default
# 5), and the FTP commands of presets of 5 and 50 mods. Exits 1 when a goal is missed.
#
#   bench/run_presets_bench.sh [RUNS]
#
# BUILD_DIR chooses the build folder (default build/); the files (about 450 MB) are made in a
# fresh folder below TMPDIR (default /tmp), which should be a disk like the one the game lives on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target presets_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-presets-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/presets_bench" "$scratch/run" "${1:-5}"
