#!/usr/bin/env bash
# Runs one fuzz target (see tests/fuzz/targets.cmake) for a number of seconds, with
# AddressSanitizer and UndefinedBehaviorSanitizer; further arguments go to libFuzzer.
# Usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options]
#
# The targets are part of the build (scripts/setup.sh) where clang is installed; this script
# brings them up to date first. New inputs collect in <build>/fuzz-corpus/TARGET and carry over
# to the next run; a crash, leak or time-out leaves its input in <build>/fuzz-findings/TARGET/.
# With VARNOK_FUZZ_TEST=1 (the "fuzz" tests) nothing is built and the run starts from the seed
# inputs alone and keeps nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if (($# < 2)); then
  echo "Usage: $0 TARGET SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
binary=$build/fuzz/${target}_fuzz
seeds=$root/tests/fuzz/$target

if [ -z "${VARNOK_FUZZ_TEST:-}" ]; then
  cmake --build "$build" --target varnok_fuzz
  corpus=$build/fuzz-corpus/$target
  mkdir -p "$corpus"
else
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
  echo "No fuzz target '$target' in $build/fuzz (is clang installed and the build configured?)" >&2
  exit 2
fi
findings=$build/fuzz-findings/$target
mkdir -p "$findings"

options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/")
[ -f "$root/tests/fuzz/$target.dict" ] && options+=(-dict="$root/tests/fuzz/$target.dict")
# Any finding of either sanitizer ends the run with its report; leaks are looked for after every
# input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Several targets read their input from a file: in memory where possible, so the disk does not
# set the pace.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
"$binary" "${options[@]}" "$@" "$corpus" "$seeds"
