#!/usr/bin/env bash
# Builds and runs the mirror row of the synchronisation benchmark (bench/sync_bench.cpp
# --mirror): the whole program's first start of 2,000 mods from an nginx mirror of the signed
# tree (https, HTTP/2), against aria2c and wget2 fetching every file the index lists from the same
# nginx over four connections, and against the same start over FTP alone; medians of RUNS alternating
# runs (default 5). The FTP server (tests/support/ftp_server.py) holds every command DELAY_MS.
#
#   bench/run_mirror_bench.sh [DELAY_MS] [RUNS]
#
# Without DELAY_MS it runs both regimes, 5 ms (a server across the internet) and 0 ms (a LAN
# server). aria2c and wget2 (Debian's aria2, wget2) are installed here when missing; nginx comes with
# scripts/setup.sh. BUILD_DIR chooses the build folder (default build/); the server folder and
# the libraries are made in a fresh folder below TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if ! command -v aria2c >/dev/null || ! command -v wget2 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q aria2 wget2 ||
    { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q aria2 wget2; }
fi
[ -x /usr/sbin/nginx ] || { echo "nginx is missing (scripts/setup.sh installs it)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DVARNOK_BENCH=ON >/dev/null
cmake --build "$build" --target sync_bench varnok varnok-sign

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-mirror-bench.XXXXXX")
# Many loopback transfers: see bench/loopback_ports.sh.
source "$root/bench/loopback_ports.sh"
cleanup() { restore_loopback_ports; rm -rf "$scratch"; }
trap cleanup EXIT
widen_loopback_ports
bench() { QT_QPA_PLATFORM=offscreen "$build/bench/sync_bench" "$@"; }
status=0
if (($# > 0)); then
  bench --mirror "$scratch/mirror" "$1" "${2:-5}" || status=$?
  exit $status
fi
for delay in 5 0; do
  bench --mirror "$scratch/mirror$delay" "$delay" 5 || status=$?
  echo
done
exit $status
