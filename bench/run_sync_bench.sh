#!/usr/bin/env bash
# Builds and runs the synchronisation benchmark (bench/sync_bench.cpp): first the whole program
# (the built varnok, offscreen, a fresh data folder) from launch to "INFO: Library optimized." on
# a first start of 2,000 mods against `lftp mirror --parallel=4`, medians of RUNS alternating runs
# (default 5) with each side's CPU; then a program start's library
# work (catalogue files, preview update, synchronisation pass) against `lftp mirror --parallel=4`
# of the same generated server folder of 2,000 mods (and 200 for the command count), served by
# tests/support/ftp_server.py holding every command DELAY_MS (default 5). It prints the times,
# the FTP commands each side sent and the peak memory, and exits 1 when a goal is missed.
#
#   bench/run_sync_bench.sh [DELAY_MS] [RUNS]
#   bench/run_sync_bench.sh --index [RUNS]
#
# Without DELAY_MS it runs both regimes, 5 ms (a server across the internet) and 0 ms (a LAN
# server, where CPU and disk decide), then the scale row: first starts of 200, 2,000 and 20,000 mods
# at 0 ms (needs about 5 GB below TMPDIR), and the signed row (--index alone): no-change starts of
# 200 and 20,000 mods with a signed index at 0 and 5 ms per command, requests, commands and time
# beside the same start without a catalogue key.
#
# BUILD_DIR chooses the build folder (default build/); the server folders and libraries are made
# in a fresh folder below TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
command -v lftp >/dev/null || { echo "lftp is missing (scripts/setup.sh installs it)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target sync_bench varnok

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-sync-bench.XXXXXX")
# Many loopback transfers: see bench/loopback_ports.sh.
source "$root/bench/loopback_ports.sh"
cleanup() { restore_loopback_ports; rm -rf "$scratch"; }
trap cleanup EXIT
widen_loopback_ports
bench() { QT_QPA_PLATFORM=offscreen "$build/bench/sync_bench" "$@"; }
# First what the player waits for (the whole program, launch to "Library optimized"), then the
# library work alone, in process.
status=0
if [[ ${1:-} == --index ]]; then
  bench --index "$scratch/index" "${2:-3}" || status=$?
  exit $status
fi
if (($# > 0)); then
  bench --whole "$scratch/whole" "$1" "${2:-5}" || status=$?
  echo
  bench "$scratch/run" "$1" "${2:-3}" || status=$?
  exit $status
fi
for delay in 5 0; do
  bench --whole "$scratch/whole$delay" "$delay" 5 || status=$?
  echo
  bench "$scratch/run$delay" "$delay" 3 || status=$?
  echo
done
bench --scale "$scratch/scale" || status=$?
echo
bench --index "$scratch/index" || status=$?
exit $status
