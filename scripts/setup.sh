#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian 12), configures and builds.
# Usage: scripts/setup.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev
          libcurl4-openssl-dev libzip-dev libsodium-dev libgtest-dev
          python3-pyftpdlib python3-openssl xvfb xauth openbox lftp zip unzip openssl
          nginx                                        # the static mirror in the tests and the demo
          clang libclang-rt-14-dev                     # the fuzz targets
          dpkg-dev file desktop-file-utils appstream lintian x11-utils hicolor-icon-theme  # the package, its checks
          libwrap0 libmemcached11 libmemcachedutil2)   # what vsftpd and ProFTPD link

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # No package starts a system service here (nginx would take port 80): the tests and the demo
  # run their own servers.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod +x "$policy"
    trap '$sudo rm -f "$policy"' EXIT
  fi
  $sudo apt-get install -y -q "${missing[@]}" || { $sudo apt-get update -q && $sudo apt-get install -y -q "${missing[@]}"; }
fi

# vsftpd and ProFTPD, the FTP servers operators run, for the tests labelled "servers". Their
# packages conflict with each other (Conflicts: ftp-server) and would start system services, so
# they are only unpacked into the build folder; the tests run them in the foreground.
servers=$build/ftp-servers
for p in vsftpd proftpd-core; do
  [ -d "$servers/$p" ] && continue
  download=$(mktemp -d)
  if ! (cd "$download" && apt-get download -q "$p"); then
    $sudo apt-get update -q && (cd "$download" && apt-get download -q "$p")
  fi
  mkdir -p "$servers"
  dpkg-deb -x "$download"/"$p"_*.deb "$servers/$p.part"
  mv "$servers/$p.part" "$servers/$p"
  rm -rf "$download"
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Qt's automatic moc misses headers that appear in an existing build folder; when the set of
# headers changed since the last build, let it start over.
headers=$(cd "$root" && find src tests bench -name '*.h' 2>/dev/null | sort | md5sum)
stamp=$build/.varnok-headers
if [ "$(cat "$stamp" 2>/dev/null)" != "$headers" ]; then
  find "$build" -maxdepth 4 -type d -name '*_autogen' -prune -exec rm -rf {} +
fi
cmake --build "$build" --parallel "$(nproc)"
echo "$headers" > "$stamp"
