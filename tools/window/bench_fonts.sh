#!/bin/sh
# What the wide-coverage fallback fonts (fonts-noto-core, fonts-symbola) add to start-up:
# the program's start-up until the campus list is painted, under Xvfb, with every installed
# font folder beside the same font configuration without those two packages' folders;
# launches taken in turn, median of RUNS each (target: at most 1.25x).
#   tools/window/bench_fonts.sh      (BUILD=build folder, RUNS=repetitions)
# Needs xvfb.
set -eu
runs=${RUNS:-11}
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$(cd "$here/../.." && pwd)/build-bench}
. "$here/../bench_database.sh"
bench_build velunda-bench-window
bench="$build/tools/window/velunda-bench-window"

. "$here/under_xvfb.sh"
export XDG_CONFIG_HOME="$work/config"
unset VELUNDA_CONNECTION_STRING  # the whole program on its demo school, installed by the first launch
# Two font configurations alike but for the folders they read: every font folder, or all but
# the two packages' folders (as if they were not installed; the folders' caches are reused).
font_config() {
    echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
    find /usr/share/fonts -mindepth 2 -maxdepth 2 -type d | while read -r dir; do
        case "$1:$dir" in
        without:*/truetype/noto | without:*/truetype/ancient-scripts) ;;
        *) echo "<dir>$dir</dir>" ;;
        esac
    done
    echo '<include ignore_missing="yes">/etc/fonts/conf.d</include><cachedir>/var/cache/fontconfig</cachedir></fontconfig>'
}
font_config with >"$work/with.conf"
font_config without >"$work/without.conf"
echo "fonts: $(FONTCONFIG_FILE="$work/with.conf" limited 300 fc-list | wc -l) with the fallback fonts, $(FONTCONFIG_FILE="$work/without.conf" limited 300 fc-list | wc -l) without"

start_xvfb

FONTCONFIG_FILE="$work/with.conf" launch "$work/data" "$bench" startup >/dev/null   # warm the caches, write the demo school
FONTCONFIG_FILE="$work/without.conf" launch "$work/data" "$bench" startup >/dev/null
: >"$work/with"; : >"$work/without"
i=0
while [ $i -lt "$runs" ]; do
    FONTCONFIG_FILE="$work/with.conf" launch "$work/data" "$bench" startup >>"$work/with"
    FONTCONFIG_FILE="$work/without.conf" launch "$work/data" "$bench" startup >>"$work/without"
    i=$((i + 1))
done
with_us=$(median "$work/with")
without_us=$(median "$work/without")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v w="$with_us" -v o="$without_us" 'BEGIN {
    printf "start-up without the fallback fonts: %.1f ms\nstart-up with them:                 %.1f ms\nadded: %.1f ms, ratio %.2f (target <= 1.25)\n",
        o / 1000, w / 1000, (w - o) / 1000, w / o
    exit (w / o <= 1.25) ? 0 : 1 }'
