#!/usr/bin/env bash
# The "package" tests: build the Debian package once (build), then check what it holds
# (contents), run the validators Debian and the desktops use (validators), and start the
# packaged program under Xvfb to see that its window matches the desktop entry (window).
# Usage: tests/package/check_package.sh build|contents|validators|window
# CTest sets BUILD_DIR, VARNOK_VERSION and VARNOK_APP_ID (tests/CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:?}
version=${VARNOK_VERSION:?}
id=${VARNOK_APP_ID:?}
check=${1:?build, contents, validators or window}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The .deb that the build step made; package.sh removes older ones first.
deb() {
  local debs=("$build"/package/varnok_*.deb)
  [ -f "${debs[0]}" ] && ((${#debs[@]} == 1)) || fail "expected one package in $build/package, found: ${debs[*]}"
  echo "${debs[0]}"
}

# Unpacks the package into a scratch root (removed on exit) and sets $unpacked.
unpack() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  unpacked=$scratch/root
  dpkg-deb -x "$(deb)" "$unpacked"
}

# Exactly what the package installs: a file more or less is a mistake.
expected_files() {
  printf '%s\n' \
    usr/bin/varnok \
    usr/bin/varnok-sign \
    "usr/share/applications/$id.desktop" \
    usr/share/doc/varnok/changelog.gz \
    usr/share/doc/varnok/copyright \
    usr/share/lintian/overrides/varnok \
    "usr/share/icons/hicolor/256x256/apps/$id.png" \
    "usr/share/icons/hicolor/scalable/apps/$id.svg" \
    usr/share/man/man1/varnok.1.gz \
    usr/share/man/man1/varnok-sign.1.gz \
    "usr/share/metainfo/$id.metainfo.xml"
}

desktop_key() {
  sed -n "s/^$1=//p" "$unpacked/usr/share/applications/$id.desktop"
}

case $check in
  build)
    path=$(VARNOK_PACKAGE_TEST=1 BUILD_DIR=$build "$root/scripts/package.sh")
    [ "$path" = "$(deb)" ] || fail "package.sh printed '$path', not the package it made"
    echo "built $path"
    ;;

  contents)
    package=$(deb)
    field() { dpkg-deb -f "$package" "$1"; }
    [ "$(field Package)" = varnok ] || fail "package name: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "version $(field Version), the project is $version"
    [ "$(field Section)" = games ] || fail "section: $(field Section)"
    [ "$(field Recommends)" = wine ] || fail "recommends: $(field Recommends)"
    # Computed by dpkg-shlibdeps from what the program links.
    depends=$(field Depends)
    for library in libc6 libqt6core6 libqt6widgets6 libcurl4 libzip4 libsodium23; do
      grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    control=$(dpkg-deb --ctrl-tarfile "$package" | tar -t)
    grep -Eq 'preinst|postinst|prerm|postrm' <<<"$control" \
      && fail "the package has maintainer scripts; the desktop and icon triggers need none"

    unpack
    diff -u <(expected_files | sort) <(cd "$unpacked" && find . ! -type d | sed 's|^\./||' | sort) \
      || fail "the package's files differ from the expected list (- expected, + packaged)"

    # The unpacked program runs, and knows that the package manager updates it.
    help=$(QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/varnok" --help) || fail "varnok --help failed"
    grep -q -- --config-dir <<<"$help" || fail "varnok --help does not list its options: $help"
    about=$(QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/varnok" --version) || fail "varnok --version failed"
    [ "$about" = "Varnok v $version
Installed by the system's package manager, which also updates it." ] \
      || fail "varnok --version of the package says: $about"

    grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/$id.metainfo.xml" \
      || fail "the AppStream data has no release $version"
    changelog=$(zcat "$unpacked/usr/share/doc/varnok/changelog.gz")
    [[ $changelog == "varnok ($version) "* ]] || fail "the changelog's newest entry is not $version"
    file "$unpacked/usr/share/icons/hicolor/256x256/apps/$id.png" | grep -q '256 x 256' \
      || fail "the PNG icon is not 256 x 256 pixels"
    manual=$(zcat "$unpacked/usr/share/man/man1/varnok.1.gz" | sed 's/\\-/-/g')
    for option in --config-dir --log-stderr --screenshot --help --version; do
      grep -q -- "$option" <<<"$manual" || fail "the manual page does not describe $option"
    done
    # The signing tool runs too: without arguments it shows its usage (exit status 2).
    usage=$("$unpacked/usr/bin/varnok-sign" 2>&1 || true)
    grep -q 'varnok-sign keygen' <<<"$usage" || fail "varnok-sign does not show its usage: $usage"
    [ "$(desktop_key Exec)" = varnok ] || fail "the desktop entry starts '$(desktop_key Exec)'"
    [ "$(desktop_key Icon)" = "$id" ] || fail "the desktop entry's icon is '$(desktop_key Icon)'"
    echo "contents of $package as expected"
    ;;

  validators)
    unpack
    # Each fails on errors; their hints and warnings are printed.
    desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" \
      || fail "desktop-file-validate found errors"
    appstreamcli validate --no-net --explain "$unpacked/usr/share/metainfo/$id.metainfo.xml" \
      || fail "appstreamcli found problems"
    lintian --fail-on error --no-tag-display-limit "$(deb)" || fail "lintian found errors"
    echo "validators passed"
    ;;

  window)
    unpack
    # A world of its own, and a server on a port where nothing listens, so that the start-up
    # stays on this machine and writes nothing outside the scratch folder. Icons are looked up in
    # the unpacked tree first; the system's hicolor theme supplies the theme's index.
    mkdir -p "$scratch/config" "$scratch/home" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    printf '[server]\nhost=127.0.0.1\nport=1\nbackupHost=127.0.0.1\nbackupPort=1\n' >"$scratch/config/varnok.ini"
    export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_DATA_HOME=$scratch/data \
      XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_DIRS=$unpacked/usr/share:/usr/share WINEPREFIX=$scratch/prefix
    unset QT_QPA_PLATFORM
    # Xvfb picks a free display itself (-displayfd), so parallel runs never race for one.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    xvfb=$!
    trap 'kill $xvfb ${program:-} 2>/dev/null; wait; rm -rf "$scratch"' EXIT
    until [ -s "$scratch/display" ]; do
      kill -0 $xvfb 2>/dev/null || fail "Xvfb did not start"
      sleep 0.05
    done
    export DISPLAY=:$(<"$scratch/display")
    "$unpacked/usr/bin/varnok" --config-dir "$scratch/config" >"$scratch/program.log" 2>&1 &
    program=$!
    # The program's first top-level window (instance name varnok, like its executable), once it
    # has its icon; a window that gets none stops the wait after a minute.
    found=
    until grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$found"; do
      kill -0 $program 2>/dev/null || fail "the packaged program ended: $(<"$scratch/program.log")"
      ((SECONDS < 60)) || break
      sleep 0.05
      window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*("varnok" "[^"]*").*/\1/p' | head -1)
      [ -z "$window" ] || found=$(xprop -len 16 -id "$window" WM_CLASS _NET_WM_ICON 2>/dev/null || true)
    done
    [ -n "$found" ] || fail "the packaged program showed no window"
    echo "$found"
    # On X11 a dock matches the class with StartupWMClass; on Wayland the application id, which
    # the program takes from the same CMake setting as the desktop entry's file name.
    class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$found")
    [ -n "$class" ] && [ "$class" = "$(desktop_key StartupWMClass)" ] \
      || fail "the window's class '$class' is not the desktop entry's StartupWMClass '$(desktop_key StartupWMClass)'"
    grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$found" || fail "the window has no icon: the theme lacks $id"
    echo "the window's class matches $id.desktop, and it shows the installed icon"
    ;;

  *)
    fail "unknown check $check"
    ;;
esac
