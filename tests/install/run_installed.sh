#!/bin/sh
# Builds the Debian packages from this build (velunda, and velunda-word when the Word module
# is built), unpacks them into a temporary root, checks their desktop entry, metainfo,
# copyright, stripped binaries, dependencies and Word module, installs and removes them with
# dpkg in a private root (no maintainer script, nothing left behind), then lets tst_installed
# start the unpacked program, from its menu entry too, and look at it. The program runs under
# Xvfb with a private session bus and accessibility bus (Qt's offscreen platform has no
# accessibility), and a throw-away HOME.
#   run_installed.sh BUILD_DIR TST_INSTALLED [WORD_MODULE]   (the module's path under the prefix)
set -eu
build=$1
probe=$2
word_module=${3:-}
work=$(mktemp -d)
root=$work/root
xvfb_pid=
bus_pid=
launcher_pid=
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$launcher_pid"
    stop "$bus_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 10 s for a command to succeed.
await() {
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/package/velunda_*.deb)
debs=$deb
if [ -n "$word_module" ]; then
    word_deb=$(ls "$work"/package/velunda-word_*.deb)
    debs="$deb $word_deb"
fi
for package in $debs; do
    dpkg-deb -x "$package" "$root"
    scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -E 'inst$|rm$' || true)
    [ -z "$scripts" ] || fail "$(basename "$package") has maintainer scripts: $scripts"
done

desktop-file-validate "$root/usr/share/applications/org.velunda.Velunda.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velunda.Velunda.metainfo.xml" >"$work/appstream.log" ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
[ -f "$root/usr/share/icons/hicolor/scalable/apps/org.velunda.Velunda.svg" ] || fail "no icon"
# Whether a field of a package (Depends, Recommends) names a package: has FIELD DEB PACKAGE
has() {
    case ", $(dpkg-deb -f "$2" "$1")," in *", $3"[\ ,]*) return 0 ;; esac
    return 1
}
for package in libqt6widgets6 libsqlite3-0 libodbc2 qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
    has Depends "$deb" "$package" || fail "Depends lacks $package: $(dpkg-deb -f "$deb" Depends)"
done
! dpkg-deb -f "$deb" Depends | grep -q uno || fail "velunda depends on the UNO libraries: $(dpkg-deb -f "$deb" Depends)"
for file in usr/share/doc/velunda/copyright ${word_module:+usr/share/doc/velunda-word/copyright}; do
    head -n 1 "$root/$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "no machine-readable $file"
done
for binary in usr/bin/Velunda ${word_module:+usr/$word_module}; do
    file -b "$root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
if [ -n "$word_module" ]; then
    module=$root/usr/$word_module
    [ -f "$module" ] || fail "the package holds no $word_module"
    ! ldd "$module" | grep 'not found' || fail "the Word module misses libraries"
    has Recommends "$deb" velunda-word || fail "velunda does not recommend velunda-word"
    version=$(dpkg-deb -f "$deb" Version)
    has Depends "$word_deb" "velunda (= $version)" || fail "velunda-word does not depend on velunda $version"
    for package in libreoffice-writer libuno-cppu3; do
        has Depends "$word_deb" "$package" || fail "velunda-word's Depends lacks $package"
    done
fi

# Installed and removed in a private dpkg root (dependencies not looked at): nothing is left,
# not even the state "config-files" that a postrm script keeps.
dpkg_root=$work/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status"
# shellcheck disable=SC2086  # the package files, one word each
dpkg --root="$dpkg_root" --force-depends --force-not-root -i $debs >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the packages"; }
installed=$(dpkg-query --root="$dpkg_root" -W -f='${Package} ${db:Status-Abbrev}\n')
[ "$(echo "$installed" | grep -c ' ii')" -eq "$(echo "$debs" | wc -w)" ] || fail "not installed: $installed"
dpkg --root="$dpkg_root" --force-depends --force-not-root -r $(echo "$installed" | cut -d' ' -f1) \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not remove the packages"; }
left=$(dpkg-query --root="$dpkg_root" -W -f='${Package} ${db:Status-Abbrev}\n' 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"
[ -z "$(find "$dpkg_root" -path "$dpkg_root/var" -prune -o -print | sed 1d)" ] || fail "files left after removal"

# The unpacked root stands for /usr: its programs on PATH, its data (the icon) first.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_DIRS="$root/usr/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" PATH="$root/usr/bin:$PATH"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset VELUNDA_CONNECTION_STRING

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
bus_pid=$!
await test -s "$work/display" || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
await test -s "$work/bus" || { cat "$work/bus.log" >&2; fail "the session bus did not start"; }
export DISPLAY=":$(head -n 1 "$work/display")" DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
await a11y_bus_up || { cat "$work/launcher.log" >&2; fail "the accessibility bus did not start"; }

VELUNDA_INSTALLED_PROGRAM="$root/usr/bin/Velunda" \
    VELUNDA_INSTALLED_DESKTOP_ENTRY="$root/usr/share/applications/org.velunda.Velunda.desktop" \
    VELUNDA_PACKAGE_VERSION="$(dpkg-deb -f "$deb" Version)" "$probe"
