#!/usr/bin/env bash
# Starts a local FTP server with the sample catalogue and Varnok pointed at it.
# Everything the demo writes (data folder, Wine prefix with a game folder, configuration)
# lives in demo/run/, never in your real home folders. Remove demo/run/ to start afresh.
#
#   --blocked   the server's start message blocks the server (only administrators get in)
#   --partner   a default.gcf redirects Varnok to the partner server folder, which asks for
#               the server password "demo" and keeps its own data folder
#   --changed   the catalogue as the operator changed it later (demo/changed.json): one mod
#               uploaded again, one taken off the server; the next start updates the library
#   --skins-off the server switches skins off (no SKINS/Country.txt)
#   --update    the server offers "Varnok v 1.0.3", signed with a key made in demo/run; Varnok
#               runs from a copy in demo/run/bin, which the update replaces
#   --update=tampered   the same, with the program changed after signing: the update is refused
#   --signed    the server tree is signed (Index.txt, with a key made in demo/run) and Varnok
#               verifies every download against it; the console keeps the index current. A local
#               nginx serves the same folder as a mirror over https (port + 2, a certificate made
#               in demo/run/mirror), from which Varnok downloads; FTP keeps listings and uploads
#   --signed=tampered   the same, with a mod archive changed after signing: it is refused
#               (seen on a library that does not hold it yet: remove demo/run/ first)
#   --admin [full|skin|language]   start as that administrator (Admin.txt in the data folder):
#               prints the admin password (kept in demo/run/admin-password, set as
#               [secrets] adminPassword) and puts a sample mod to publish in demo/run/publish/;
#               a start without --admin removes Admin.txt again
#   --skin-admin    the same as --admin skin
#   --keep-server   serve the server tree as the last run left it (what an operator published
#               stays), instead of a fresh copy of the sample
#   --screenshot FILE   once the library is up to date, save a picture of the main window to
#               FILE (PNG, taken under Xvfb) and exit
#   --screenshots DIR   once the library is up to date, save a picture of each of the player's
#               windows to DIR and exit (on the display given; scripts/screenshots.sh gives one)
#   --prepare   only lay out the demo folder (server tree, Wine prefix, configuration) and exit:
#               nothing is built, served or started (the tests use it)
# VARNOK_DEMO_RUN names another demo folder than demo/run; VARNOK_DEMO_PORT another port.
set -euo pipefail
keep_server=0 blocked=0 partner=0 changed=() skins=() screenshot= screenshots= update= admin= signed= prepare=0
while (($#)); do
  arg=$1
  shift
  case $arg in
    --screenshot) screenshot=$(realpath -m "${1:?--screenshot needs a file}"); shift ;;
    --screenshots) screenshots=$(realpath -m "${1:?--screenshots needs a folder}"); shift ;;
    --blocked) blocked=1 ;;
    --prepare) prepare=1 ;;
    --keep-server) keep_server=1 ;;
    --partner) partner=1 ;;
    --changed) changed=(--changed) ;;
    --skins-off) skins=(--skins-off) ;;
    --update) update=signed ;;
    --update=tampered) update=tampered ;;
    --signed) signed=signed ;;
    --signed=tampered) signed=tampered ;;
    --skin-admin) admin=skin ;;
    --admin)
      admin=full
      case ${1:-} in full|skin|language) admin=$1; shift ;; esac ;;
    *) echo "usage: $0 [--blocked] [--partner] [--changed] [--skins-off] [--update[=tampered]] [--signed[=tampered]]" \
            "[--admin [full|skin|language]] [--skin-admin] [--keep-server] [--screenshot FILE] [--screenshots DIR] [--prepare]" >&2
       exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
((prepare)) || "$root/scripts/setup.sh" "$build"

run=${VARNOK_DEMO_RUN:-$root/demo/run}
port=${VARNOK_DEMO_PORT:-7891}
mkdir -p "$run/config" "$run/data" "$run/server"

# A fresh copy of the sample server tree each time, so uploads in the demo never change the repo.
if ! ((keep_server)) || [ ! -d "$run/server" ]; then
  rm -rf "$run/server" && cp -r "$root/demo/server" "$run/server"
  # The mod archives and preview pictures are built from their description, not kept in the repo.
  /usr/bin/python3 "$root/demo/make_catalogue.py" "$run/server/Brelan4/Varnok" "${changed[@]}"
  /usr/bin/python3 "$root/demo/make_skins.py" "$run/server/Brelan4/Varnok" "${skins[@]}"
  # A player's support ticket, the install statistics, and tank icons for the icon preview.
  /usr/bin/python3 "$root/demo/make_support.py" "$run/server/Brelan4/Varnok" "$run/icons"
fi
if ((blocked)); then
  printf '%s\r\n' "The demo server is down for maintenance." "Tick the box below to hear when it is back." \
    "BLOCK" "" > "$run/server/Brelan4/Varnok/startmessage.txt"
fi
rm -f "$run/config/default.gcf"
((partner)) && cp "$root/demo/partner/default.gcf" "$run/config/default.gcf"

# A Wine prefix with a game folder that the launcher's registry entry points at.
prefix=$run/wineprefix
USER=${USER:-$(id -un)}
if [ ! -f "$prefix/user.reg" ]; then
  mkdir -p "$prefix/drive_c/Games/World_of_Tanks/mods" "$prefix/drive_c/Games/World_of_Tanks/res_mods" \
           "$prefix/drive_c/users/$USER/AppData/Roaming/Wargaming.net/WorldOfTanks" "$prefix/dosdevices"
  ln -sfn ../drive_c "$prefix/dosdevices/c:"
  cat > "$prefix/user.reg" <<REG
WINE REGISTRY Version 2
;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000
"AppData"="C:\\\\users\\\\$USER\\\\AppData\\\\Roaming"

[Software\\\\Wargaming.net\\\\Launcher\\\\Apps\\\\wot] 1700000000
"1"="C:\\\\Games\\\\World_of_Tanks"
REG
  printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n' > "$prefix/system.reg"
fi
# Z: reaches the whole file system, as in a prefix Wine made itself: the replay test hands the
# game a replay fetched into the data folder by its Z: path (made here for older demo prefixes too).
[ -L "$prefix/dosdevices/z:" ] || ln -sfn / "$prefix/dosdevices/z:"

# Leftovers that the server's start-up lists clean away at every start (DeleteList.txt,
# versiondelete.txt), a game executable for "Start Game", and a stand-in for Wine that only
# reports what it would start (VARNOK_DEMO_RUNNER=wine uses the real one).
game=$prefix/drive_c/Games/World_of_Tanks
mkdir -p "$game/mods/1.23.0.0" "$game/res_mods/1.23.0.0/gui" "$game/mods/1.24.0.0" "$game/res_mods/1.24.0.0/gui/flash"
: > "$game/mods/1.23.0.0/outdated_sight.wotmod"
: > "$game/res_mods/1.23.0.0/gui/crosshair.xml"
: > "$game/mods/1.24.0.0/legacy_hitlog.wotmod"
: > "$game/res_mods/1.24.0.0/gui/flash/old_battle_timer.swf"
[ -f "$game/WorldOfTanks.exe" ] || printf 'MZ demo stand-in\n' > "$game/WorldOfTanks.exe"
# What a player's game leaves behind, for the Cleaning tab and "TEST REPLAY": logs, screenshots,
# two replays (one in a sub-folder) and the game's caches in its AppData.
mkdir -p "$game/screenshots" "$game/replays/2024-02"
printf 'INFO: demo python.log\r\n' > "$game/python.log"
printf 'INFO: demo xvm.log\r\n' > "$game/xvm.log"
head -c 300000 /dev/urandom > "$game/screenshots/shot_001.jpg"
head -c 120000 /dev/urandom > "$game/replays/20240101_2000_ussr-R04_T-34_01_karelia.wotreplay"
head -c 90000 /dev/urandom > "$game/replays/2024-02/20240202_2100_germany-G04_PzVI_Tiger_I_05_prohorovka.wotreplay"
wot_appdata=$prefix/drive_c/users/$USER/AppData/Roaming/Wargaming.net/WorldOfTanks
for cache in dossier_cache account_caches battle_results profile custom_data tutorial_cache; do
  mkdir -p "$wot_appdata/$cache"
  head -c 50000 /dev/urandom > "$wot_appdata/$cache/demo.dat"
done
runner=${VARNOK_DEMO_RUNNER:-$run/wine-stand-in.sh}
cat > "$run/wine-stand-in.sh" <<'SH'
#!/bin/sh
# printf, not echo: echo would turn the backslashes of the Windows paths it is given into escapes.
printf 'wine stand-in: would start %s (working folder %s)\n' "$*" "$PWD" | tee -a "$(dirname "$0")/game-starts.log" >&2
SH
chmod +x "$run/wine-stand-in.sh"

# The self-update: a key of the demo's own, and the running program signed as the next version.
program=$build/src/varnok
update_keys=
if [ -n "$update" ]; then
  sign=$build/src/varnok-sign
  [ -f "$run/update.key" ] || "$sign" keygen "$run/update.key" > "$run/update.pub"
  update_keys=$(sed -n 's/^publicKeys=//p' "$run/update.pub")
  mkdir -p "$run/bin"
  install -m 755 "$build/src/varnok" "$run/bin/varnok"
  program=$run/bin/varnok
  folder=$run/server/Brelan4/Varnok
  cp "$build/src/varnok" "$folder/varnok"
  "$sign" sign --key "$run/update.key" --kind "linux-$(uname -m)" --version "Varnok v 1.0.3" "$folder/varnok" >/dev/null
  sed -i "2s/.*/Varnok v 1.0.3$(printf '\r')/" "$folder/Setting_Server.txt"
  [ "$update" = tampered ] && printf 'changed after signing' >> "$folder/varnok"
fi

# The signed catalogue: a key of the demo's own, the whole server folder signed with it.
catalogue_keys= index_key=
if [ -n "$signed" ]; then
  sign=$build/src/varnok-sign
  [ -f "$run/index.key" ] || "$sign" keygen "$run/index.key" > /dev/null 2>&1
  folder=$run/server/Brelan4/Varnok
  catalogue_keys=$("$sign" index "$folder" --key "$run/index.key" | sed -n 's/^publicKeys=//p')
  index_key=$run/index.key
  if [ "$signed" = tampered ]; then
    archive=$(ls "$folder"/*.zip | grep -E '/[0-9]+\.zip$' | head -1)
    printf 'X' | dd of="$archive" bs=1 seek=100 conv=notrunc status=none
    echo "Changed $archive after signing: Varnok refuses it."
  fi
fi

# A skin to propose with "Upload your Skin" or to publish with "Upload File", with two pictures.
uploads=$run/uploads
mkdir -p "$uploads"
/usr/bin/python3 - "$uploads" "$root/demo" <<'PY'
import sys, zipfile
sys.path.insert(0, sys.argv[2])
from preview_pictures import preview_picture
with zipfile.ZipFile(f"{sys.argv[1]}/Tiger_Desert.wotmod", "w", zipfile.ZIP_DEFLATED) as package:
    package.writestr("meta.xml", "<root><id>demo.tiger_desert</id></root>\n")
for index in (0, 1):
    with open(f"{sys.argv[1]}/Tiger_Desert-{index + 1}.jpg", "wb") as picture:
        picture.write(preview_picture("800", index))
PY

# The administrator: the role in Admin.txt, a password of the demo's own, and a mod to publish
# (a res_mods tree, two pictures, and a replacement file for an option).
data=$run/data/Varnok
admin_password=
if [ -n "$admin" ]; then
  mkdir -p "$data"
  case $admin in full) role=Admin ;; skin) role=SkinAdmin ;; language) role=LanguageAdmin ;; esac
  printf '%s\r\n' "$role" > "$data/Admin.txt"
  [ -s "$run/admin-password" ] || (umask 077 && head -c 9 /dev/urandom | base64 | tr '+/' 'xy' > "$run/admin-password")
  admin_password=$(cat "$run/admin-password")
  publish=$run/publish
  mkdir -p "$publish/res_mods/1.24.0.0/gui/flash" "$publish/replacements"
  printf '<battleTimer colour="white"/>\r\n' > "$publish/res_mods/1.24.0.0/gui/flash/demo_battle_timer.xml"
  printf '<battleTimer colour="red"/>\r\n' > "$publish/replacements/demo_battle_timer.xml"
  /usr/bin/python3 - "$publish" "$root/demo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from preview_pictures import preview_picture
for index in (0, 1):
    with open(f"{sys.argv[1]}/picture-{index}.jpg", "wb") as picture:
        picture.write(preview_picture("900", index))
PY
else
  rm -f "$data/Admin.txt"
fi

# The mirror of the signed tree: nginx in the foreground, serving the server folder itself (so what
# the console publishes is there at once), as long as this script runs.
mirror_url= mirror_ca=
if [ -n "$signed" ] && [ -x /usr/sbin/nginx ]; then
  mirror=$run/mirror
  mkdir -p "$mirror/logs" "$mirror/temp"
  [ -f "$mirror/certificate.pem" ] || openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -days 3650 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$mirror/key.pem" -out "$mirror/certificate.pem" 2>/dev/null
  mirror_port=$((port + 2))
  cat > "$mirror/nginx.conf" <<CONF
worker_processes 1;
pid $mirror/nginx.pid;
error_log $mirror/logs/error.log warn;
events { worker_connections 512; }
http {
    default_type application/octet-stream;
    access_log $mirror/logs/access.log;
    client_body_temp_path $mirror/temp/body;
    proxy_temp_path $mirror/temp/proxy;
    fastcgi_temp_path $mirror/temp/fastcgi;
    uwsgi_temp_path $mirror/temp/uwsgi;
    scgi_temp_path $mirror/temp/scgi;
    server {
        listen 127.0.0.1:$mirror_port ssl http2;
        ssl_certificate $mirror/certificate.pem;
        ssl_certificate_key $mirror/key.pem;
        root $run/server/Brelan4/Varnok;
    }
}
CONF
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    # Not as root: as the unprivileged account daemon, which may read the tree and write its logs.
    chown -R daemon:daemon "$mirror"
    as_user=(setpriv --reuid=daemon --regid=daemon --clear-groups)
  fi
  exec 4> >(trap 'kill $nginx' EXIT; "${as_user[@]}" /usr/sbin/nginx -p "$mirror/" -c "$mirror/nginx.conf" \
              -e "$mirror/logs/error.log" -g 'daemon off;' & nginx=$!; cat >/dev/null)
  mirror_url=https://127.0.0.1:$mirror_port mirror_ca=$mirror/certificate.pem
  echo "Mirror of the signed tree on $mirror_url (log: $mirror/logs/access.log)"
elif [ -n "$signed" ]; then
  echo "nginx is missing (scripts/setup.sh installs it): the demo runs without a mirror."
fi

cat > "$run/config/varnok.ini" <<INI
[server]
host=127.0.0.1
port=$port
user=varnok
password=varnok
backupDnsHost=localhost
backupHost=127.0.0.1
backupPort=$((port + 1))
[platform]
runner=$runner
[update]
publicKeys=$update_keys
[catalogue]
publicKeys=$catalogue_keys
[mirror]
urls=$mirror_url
caFile=$mirror_ca
[secrets]
indexKeyFile=$index_key
adminPassword=$admin_password
testerPassword=demo-tester
INI
if [ -n "$admin" ]; then
  echo "Administrator ($role): the admin password is $admin_password; a mod to publish is in $run/publish"
fi

((prepare)) && { echo "Demo prepared in $run"; exit 0; }

# The server lives as long as this script; closing its input ends it.
exec 3> >(exec /usr/bin/python3 "$root/tests/support/ftp_server.py" "$run/server" \
             --port "$port" --user varnok --password varnok >/dev/null 2>"$run/ftp-server.log")
# Varnok starts once the server takes connections (a loaded machine may need a while).
for _ in $(seq 300); do
  (exec 9<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

# Runs Varnok and, when a self-update handed over to a new program, waits for that one too, so
# the demo server (and Xvfb) stay up while it runs.
cat > "$run/run-varnok.sh" <<'SH'
#!/bin/sh
handover=$XDG_DATA_HOME/Varnok/Update/handover.txt
rm -f "$handover"
"$@" || exit
if [ -s "$handover" ]; then
  new=$(tr -dc 0-9 < "$handover")
  echo "The updated Varnok runs on as process $new."
  while kill -0 "$new" 2>/dev/null; do sleep 1; done
fi
SH
chmod +x "$run/run-varnok.sh"

export XDG_DATA_HOME=$run/data WINEPREFIX=$prefix
args=(--config-dir "$run/config" --log-stderr)
[ -n "$screenshots" ] && args+=(--screenshots "$screenshots")
echo "Demo server on ftp://127.0.0.1:$port (log: $run/ftp-server.log), data in $run"
if [ -n "$screenshot" ]; then
  # A fixed screen and font set, so the picture looks the same on every machine.
  xvfb-run -a -s "-screen 0 1400x900x24" "$run/run-varnok.sh" "$program" "${args[@]}" --screenshot "$screenshot"
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  "$run/run-varnok.sh" "$program" "${args[@]}"
else
  echo "No display found: running under Xvfb."
  xvfb-run -a "$run/run-varnok.sh" "$program" "${args[@]}"
fi
