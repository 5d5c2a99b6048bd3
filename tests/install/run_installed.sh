#!/bin/sh
# Builds the Debian package from this build, unpacks it into a temporary root, checks its
# desktop entry, metainfo, dependencies and Word module, then lets tst_installed start the
# unpacked program on the demo school and look at it. The program runs under Xvfb with a
# private session bus and accessibility bus (Qt's offscreen platform has no accessibility),
# and a throw-away HOME.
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
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/org.velunda.Velunda.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velunda.Velunda.metainfo.xml" >"$work/appstream.log" ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
[ -f "$root/usr/share/icons/hicolor/scalable/apps/org.velunda.Velunda.svg" ] || fail "no icon"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libsqlite3-0 libodbc2 qt6-qpa-plugins qt6-translations-l10n; do
    case ", $depends," in *", $package"[\ ,]*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done
if [ -n "$word_module" ]; then
    module=$root/usr/$word_module
    [ -f "$module" ] || fail "the package holds no $word_module"
    ! ldd "$module" | grep 'not found' || fail "the Word module misses libraries"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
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

VELUNDA_INSTALLED_PROGRAM="$root/usr/bin/Velunda" "$probe"
