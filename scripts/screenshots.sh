#!/usr/bin/env bash
# Pictures of every window for the documentation: the demo (scripts/demo.sh, in a fresh folder of
# its own) on a desktop of its own, Xvfb with the openbox window manager, so every window has the
# frame a desktop gives it. A player's start pictures the player's windows, an administrator's
# start (--admin full) the console's pages and the operator's windows. Each is saved as
# <window class>.png, the console's pages as <class>-page<N>.png; the script fails, naming it,
# when a window of the program has no picture.
#   scripts/screenshots.sh [DIR]   (default: docs/screenshots)
# optipng makes the pictures smaller: installed here when missing (the pictures need it, the
# build and the tests do not).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v optipng >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -q optipng || { $sudo apt-get update -q && $sudo apt-get install -y -q optipng; } \
    || echo "optipng is not installed: the pictures stay as Qt saves them" >&2
fi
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

# A free port, so a demo that runs meanwhile keeps its own.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The pictures go to a fresh folder first, so the check below sees only this run's.
pictures=$work/pictures
mkdir -p "$pictures"
for pass in player admin; do
  options=()
  [ "$pass" = admin ] && options=(--admin full)
  # The option editor works on the folder of the demo's mod to publish.
  VARNOK_DEMO_RUN=$work/demo VARNOK_DEMO_PORT=$port QT_QPA_PLATFORM=xcb \
    VARNOK_PICTURES_MOD_FOLDER=$work/demo/publish/res_mods \
    timeout 600 "$root/scripts/demo.sh" "${options[@]}" --screenshots "$pictures" 2>&1 | tee "$work/$pass.log"
done

# Every window the program has (it names them at the start of each pass) has its picture.
classes=$(sed -n 's/^Window classes: //p' "$work/player.log" | head -1)
[ -n "$classes" ] || { echo "Varnok named no windows to picture" >&2; exit 1; }
missing=()
for class in $classes; do
  compgen -G "$pictures/$class.png" >/dev/null || compgen -G "$pictures/$class-*.png" >/dev/null || missing+=("$class")
done
if ((${#missing[@]})); then
  echo "No picture of: ${missing[*]}" >&2
  exit 1
fi
if command -v optipng >/dev/null; then
  optipng -quiet -o2 "$pictures"/*.png
fi
mkdir -p "$out"
rm -f "$out"/*.png
cp "$pictures"/*.png "$out"/
ls -l "$out"
