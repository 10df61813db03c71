#!/usr/bin/env bash
# Builds and runs the publishing benchmark (bench/publish_bench.cpp): the whole "Upload" of a
# generated 100 MB / 2,000-file mod against `zip -qr` + `curl -T` of the same tree, its archive's
# transfer against `curl -T` of that archive, and the FTP commands of an Upload of 200 and of
# 2,000 files, with the server holding every command DELAY_MS (default 5).
# Exits 1 when a goal is missed.
#
#   bench/run_publish_bench.sh [DELAY_MS]
#
# BUILD_DIR chooses the build folder (default build/); the files are made in a fresh folder below
# TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

for tool in zip curl; do
  command -v "$tool" >/dev/null || { echo "run_publish_bench: $tool is needed" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target publish_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-publish-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/publish_bench" "$scratch/run" "${1:-5}"
