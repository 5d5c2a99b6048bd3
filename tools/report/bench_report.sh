#!/bin/sh
# Attendance sheet benchmarks; exits with 1 when a target is missed or two outputs differ.
#  1. 10,000 rows (556 pages) to PDF, whole process against whole process: bench_report
#     reading the rows from an SQLite file, beside LibreOffice converting the same rows and
#     columns as HTML; RUNS runs of each in turn (after a warm-up), medians of the wall
#     time. Both PDFs must have 556 pages and hold every row's texts (target: >= 10x).
#  2. Linearity in the pages: 500 and 5,000 pages (target: <= 11x the CPU time).
#  3. The preview of the 556 pages: opened and paged through to the last page, beside
#     writing the same pages to PDF in the process (target: <= 1.5x).
#  4. "Imprimir" in the main window (offscreen, the grid attached to the timetable of a
#     benchmark school of 10,000 rows), the preview paged through, beside the report alone
#     on the same rows; both PDFs must hold the same text (target: <= 1.2x).
#   tools/report/bench_report.sh [BUILD_DIR]     (default: build-bench; RUNS, default 3)
# Every process is stopped after 10 minutes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bench_database.sh"
BUILD=${1:-$source_dir/build-bench}
build=$BUILD
RUNS=${RUNS:-3}
bench_database 10000 bench_report report_window_benchmark
BENCH="$BUILD/tools/report/bench_report"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
status=0
load() { cut -d' ' -f1-3 /proc/loadavg; }

# run NAME CMD...: wall seconds and peak RSS of one process, kept in $WORK/NAME.time
run() {
    r_name=$1; shift
    limited 600 /usr/bin/time -f "%e %M" -o "$WORK/$r_name.time" "$@" >"$WORK/$r_name.out" 2>"$WORK/$r_name.err"
}
# best NAME RUNS KEY CMD...: like run, keeping the run with the least KEY of RUNS runs (the machine may be shared)
best() {
    b_name=$1; b_runs=$2; b_key=$3; shift 3
    b_i=0
    while [ "$b_i" -lt "$b_runs" ]; do
        run "$b_name.try" "$@"
        if [ ! -f "$WORK/$b_name.out" ] || awk -v a="$(field "$b_name.try" "$b_key")" -v b="$(field "$b_name" "$b_key")" 'BEGIN { exit !(a < b) }'; then
            mv "$WORK/$b_name.try.out" "$WORK/$b_name.out"; mv "$WORK/$b_name.try.time" "$WORK/$b_name.time"
        fi
        b_i=$((b_i + 1))
    done
}
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" "$WORK/$1.out"; }
wall() { cut -d' ' -f1 "$WORK/$1.time"; }
peak() { cut -d' ' -f2 "$WORK/$1.time"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { ok = op == ">=" ? v >= t : v <= t; print ok ? "PASS" : "FAIL"; exit !ok }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pages() { limited 60 pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }

echo "== 10,000 rows (556 pages) to PDF, whole process beside LibreOffice, $RUNS runs each (load $(load))"
limited 600 "$BENCH" build "$WORK/sheet.sqlite" 10000 2>/dev/null
limited 600 "$BENCH" html 10000 "$WORK/sheet.html" 2>/dev/null
PROFILE="file://$WORK/lo-profile"
# A first start creates LibreOffice's profile; it is not counted, nor is each side's warm-up.
limited 600 soffice -env:UserInstallation="$PROFILE" --headless --terminate_after_init >/dev/null 2>&1 || true
run ours "$BENCH" pdf "$WORK/sheet.sqlite" "$WORK/sheet.pdf"
run lo soffice -env:UserInstallation="$PROFILE" --headless --convert-to pdf --outdir "$WORK/lo" "$WORK/sheet.html"
: >"$WORK/ours.walls"; : >"$WORK/lo.walls"
i=0
while [ $i -lt "$RUNS" ]; do
    run ours "$BENCH" pdf "$WORK/sheet.sqlite" "$WORK/sheet.pdf" && wall ours >>"$WORK/ours.walls"
    rm -f "$WORK/lo/sheet.pdf"
    run lo soffice -env:UserInstallation="$PROFILE" --headless --convert-to pdf --outdir "$WORK/lo" "$WORK/sheet.html" && wall lo >>"$WORK/lo.walls"
    i=$((i + 1))
done
ours_s=$(median <"$WORK/ours.walls")
lo_s=$(median <"$WORK/lo.walls")
echo "sheet:        whole process median ${ours_s} s (runs $(tr '\n' ' ' <"$WORK/ours.walls")), $(pages "$WORK/sheet.pdf") pages, peak RSS $(peak ours) kB"
echo "LibreOffice:  whole process median ${lo_s} s (runs $(tr '\n' ' ' <"$WORK/lo.walls")), $(pages "$WORK/lo/sheet.pdf") pages, peak RSS $(peak lo) kB"
# The same rows in both: every teacher's name as often as the table holds it, and 556 pages each.
limited 300 pdftotext "$WORK/sheet.pdf" "$WORK/ours.txt"
limited 300 pdftotext "$WORK/lo/sheet.pdf" "$WORK/lo.txt"
limited 300 /usr/bin/python3 - "$WORK/ours.txt" "$WORK/lo.txt" "$(pages "$WORK/sheet.pdf")" "$(pages "$WORK/lo/sheet.pdf")" <<'PY' || status=1
import collections, re, sys
names = "MARIA|JOSÉ|ANA|JOÃO|FRANCISCA|ANTÔNIO|ADRIANA|CARLOS"
surnames = "DA SILVA|DOS SANTOS|OLIVEIRA|SOUZA|RODRIGUES|FERREIRA"
pattern = re.compile(r"\b(?:%s) (?:%s) \d+\b" % (names, surnames))
count = lambda path: collections.Counter(pattern.findall(open(path, encoding="utf-8").read()))
ours, lo = count(sys.argv[1]), count(sys.argv[2])
same = ours == lo and sum(ours.values()) == 10000 and sys.argv[3] == sys.argv[4] == "556"
print("both PDFs: 556 pages and the 10,000 rows' teachers: %s (%d and %d names found)"
      % ("yes" if same else "NO", sum(ours.values()), sum(lo.values())))
sys.exit(0 if same else 1)
PY
speedup=$(ratio "$lo_s" "$ours_s")
echo "speed-up:     ${speedup}x (target >= 10x) $(verdict "$speedup" ">=" 10 || true)"
verdict "$speedup" ">=" 10 >/dev/null || status=1

echo "== Linearity (each size repeated to about 5,000 pages, so all see the machine alike; least CPU time of 3; load $(load))"
for size in 900:100 9000:10 90000:1; do
    rows=${size%%:*}; times=${size##*:}
    limited 600 "$BENCH" build "$WORK/lin$rows.sqlite" "$rows" 2>/dev/null
    best "pdf$rows" 3 cpu_seconds "$BENCH" pdf "$WORK/lin$rows.sqlite" "$WORK/lin.pdf" "$times"
    echo "$(field "pdf$rows" pages) pages (x$times): $(field "pdf$rows" cpu_seconds) s CPU, $(field "pdf$rows" seconds) s wall a run, $(field "pdf$rows" pages_per_s) pages/s, peak RSS $(peak "pdf$rows") kB"
done
lin=$(ratio "$(field pdf90000 cpu_seconds)" "$(field pdf9000 cpu_seconds)")
lin_wall=$(ratio "$(field pdf90000 seconds)" "$(field pdf9000 seconds)")
echo "5,000 / 500 pages: ${lin}x in CPU time (target <= 11x) $(verdict "$lin" "<=" 11 || true); ${lin_wall}x in wall time"
verdict "$lin" "<=" 11 >/dev/null || status=1

echo "== Preview of the 556 pages, opened and paged through, beside writing them to PDF (fastest of $RUNS each; load $(load))"
best pdf10k "$RUNS" seconds "$BENCH" pdf "$WORK/sheet.sqlite" "$WORK/sheet.pdf"
best preview "$RUNS" all_pages_s "$BENCH" preview "$WORK/sheet.sqlite"
pdf_s=$(field pdf10k seconds)
all_s=$(field preview all_pages_s)
pr=$(ratio "$all_s" "$pdf_s")
echo "preview opened in $(field preview open_s) s, its $(field preview pages) pages painted by ${all_s} s; PDF of the same pages in ${pdf_s} s"
echo "preview / PDF: ${pr}x (target <= 1.5x) $(verdict "$pr" "<=" 1.5 || true)"
verdict "$pr" "<=" 1.5 >/dev/null || status=1
[ "$(field preview pages)" = 556 ] || { echo "the preview has $(field preview pages) pages, not 556"; status=1; }
growth=$(( $(field preview rss_end_kb) - $(field preview rss_open_kb) ))
echo "RSS: $(field preview rss_start_kb) kB with the rows loaded, $(field preview rss_open_kb) kB with the preview open, $(field preview rss_end_kb) kB after painting every page (growth ${growth} kB), peak $(peak preview) kB"

echo "== \"Imprimir\" in the main window beside the report alone, 10,000 rows of a benchmark school, $RUNS runs each (load $(load))"
mkdir "$WORK/window"
run window "$BUILD/tools/report/report_window_benchmark" "$db" "$year" "$WORK/window" "$RUNS" || { cat "$WORK/window.err" >&2; exit 1; }
wr=$(field window ratio)
echo "preview paged through: from the window $(field window window_s) s, alone $(field window alone_s) s (medians), $(field window pages) pages"
limited 300 pdftotext "$WORK/window/window.pdf" "$WORK/window.txt"
limited 300 pdftotext "$WORK/window/alone.pdf" "$WORK/alone.txt"
if cmp -s "$WORK/window.txt" "$WORK/alone.txt"; then echo "both PDFs hold the same text"; else echo "the PDFs differ"; status=1; fi
echo "window / alone: ${wr}x (target <= 1.2x) $(verdict "$wr" "<=" 1.2 || true)"
verdict "$wr" "<=" 1.2 >/dev/null || status=1
echo "load at the end: $(load)"
exit $status
