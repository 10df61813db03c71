#!/usr/bin/env bash
# Pictures of the player's windows for the documentation: the demo (scripts/demo.sh, in a fresh
# folder of its own) on a desktop of its own, Xvfb with the openbox window manager, so every
# window has the frame a desktop gives it. Each is saved as <window class>.png.
#   scripts/screenshots.sh [DIR]   (default: docs/screenshots)
# optipng, when installed, makes the pictures smaller.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshots}")
# A fixed folder, so the pictures show the same demo paths every time.
work=${TMPDIR:-/tmp}/varnok-screenshots
rm -rf "$work" && mkdir -p "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and names it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
openbox --sm-disable 2>"$work/openbox.log" &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done

mkdir -p "$out"
# A free port, so a demo that runs meanwhile keeps its own.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
VARNOK_DEMO_RUN=$work/demo VARNOK_DEMO_PORT=$port QT_QPA_PLATFORM=xcb \
  timeout 600 "$root/scripts/demo.sh" --screenshots "$out"
if command -v optipng >/dev/null; then
  optipng -quiet -o2 "$out"/*.png
fi
ls -l "$out"
