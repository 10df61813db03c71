#!/usr/bin/env bash
# Builds the Debian package of Varnok and prints the path of the .deb (all else goes to standard
# error). Install it with: sudo apt-get install ./build/package/varnok_*.deb
# Usage: scripts/package.sh   (build folder: $BUILD_DIR, default build/)
#
# The package comes from the same build folder as the tests: the only thing built for it is the
# packaged executable, which knows that the package manager installs and updates it
# (VARNOK_PACKAGED). With VARNOK_PACKAGE_TEST=1 (the "package" tests) the set-up is left out,
# since the test run has just built everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -n "${VARNOK_PACKAGE_TEST:-}" ] || "$root/scripts/setup.sh" "$build" >&2

if ! grep -qx 'VARNOK_PACKAGED:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DVARNOK_PACKAGED=ON >&2
fi
cmake --build "$build" --target varnok_packaged varnok-sign varnok_dist >&2

out=$build/package
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >&2
debs=("$out"/varnok_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no package in $out" >&2; exit 1; }
echo "${debs[0]}"
