#!/usr/bin/env bash
# Builds and runs the synchronisation benchmark (bench/sync_bench.cpp): a program start's library
# work (catalogue files, preview update, synchronisation pass) against `lftp mirror --parallel=4`
# of the same generated server folder of 2,000 mods (and 200 for the command count), served by
# tests/support/ftp_server.py holding every command DELAY_MS (default 5). It prints the times,
# the FTP commands each side sent and the peak memory, and exits 1 when a goal is missed.
#
#   bench/run_sync_bench.sh [DELAY_MS] [RUNS]
#
# BUILD_DIR chooses the build folder (default build/); the server folders and libraries are made
# in a fresh folder below TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
command -v lftp >/dev/null || { echo "lftp is missing (scripts/setup.sh installs it)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target sync_bench

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-sync-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/sync_bench" "$scratch" "${1:-5}" "${2:-3}"
