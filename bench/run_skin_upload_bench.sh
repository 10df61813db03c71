#!/usr/bin/env bash
# Builds and runs the skin upload benchmark (bench/skin_upload_bench.cpp): a player's proposal of a
# 50 MB .wotmod against `lftp put`, and the skin administrator's "Upload File" of it against
# `zip` + `lftp put`, with the server holding every command DELAY_MS (default 5).
# Exits 1 when a goal is missed.
#
#   bench/run_skin_upload_bench.sh [DELAY_MS]
#
# BUILD_DIR chooses the build folder (default build/); the files are made in a fresh folder below
# TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

for tool in zip lftp; do
  command -v "$tool" >/dev/null || { echo "run_skin_upload_bench: $tool is needed" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target skin_upload_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-skin-upload-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/skin_upload_bench" "$scratch/run" "${1:-5}"
