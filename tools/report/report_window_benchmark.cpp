// The attendance sheet the way a user runs it, beside the report alone on the same rows:
// the main window (shown offscreen, the grid attached to the timetable), "Consultar", then
// "Imprimir", the preview paged through to its last page and closed; and the same sheet
// over the timetable opened into a dataset of its own, its preview paged through alike.
// After a warm-up of each, RUNS runs of each in turn. Then both write their PDF
// (WORK/window.pdf from the preview "Imprimir" opens, WORK/alone.pdf) for the script to compare. Prints
// one line of key=value pairs: rows, pages, the medians and their ratio.
// Usage: report_window_benchmark DATABASE YEAR WORK RUNS
#include "AttendanceSheet.h"
#include "BenchWindow.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DetailShading.h"
#include "PageOutput.h"
#include "ReportPreview.h"
#include "SideBySide.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

// The header the window gave its sheet at "Imprimir", and the same shading of the lines.
void copyHeader(AttendanceSheet& from, AttendanceSheet& to)
{
    for (const char* name : {"ppLabelNomeCampus", "pplbData", "pplbTurno", "ppLabelDepartamento1", "ppLabelDepartamento2"}) {
        const ReportLabel& source = from.label(QString::fromLatin1(name));
        ReportLabel& target = to.label(QString::fromLatin1(name));
        target.setCaption(source.caption());
        target.setVisible(source.isVisible());
    }
    ReportRegion& region = to.region(QStringLiteral("ppRegion1"));
    to.band(QStringLiteral("ppDetailBand1")).setBeforePrint([&region] { region.setFill(nextDetailFill(region.fill())); });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runWindowBenchmark(app, argc, argv, [](const WindowBenchArguments& args, BenchWindow& window, Dataset& alone) {
        const QDir& work = args.work;
        DataSource source(QStringLiteral("DSHorarios"), &alone);
        AttendanceSheet sheet(&source);

        int pages = 0;
        bool headerCopied = false;
        const auto viaWindow = [&] { return window.previewAllPages(); };
        const auto byItself = [&] {
            if (!headerCopied) {  // the window's first "Imprimir" has set its header
                copyHeader(window.sheet(), sheet);
                headerCopied = true;
            }
            QElapsedTimer timer;
            timer.start();
            ReportPreview preview(sheet);
            pages = preview.pageCount();
            whenModalOpens([&preview](QWidget*) { pageThroughAndClose(preview); });
            preview.exec();
            QApplication::processEvents();
            return double(timer.nsecsElapsed()) / 1e9;
        };
        const SideBySide times = runSideBySide(args.runs, viaWindow, byItself);
        const std::vector<double>& throughWindow = times.first;
        const std::vector<double>& reportAlone = times.second;

        whenModalOpens([&work](QWidget* modal) {
            auto* preview = qobject_cast<ReportPreview*>(modal);
            writeRunPdf(preview->report(), preview->run(), work.filePath(QStringLiteral("window.pdf")));
            preview->accept();
        });
        window.imprimir();
        sheet.writePdf(work.filePath(QStringLiteral("alone.pdf")));

        const double w = median(throughWindow), a = median(reportAlone);
        std::printf("rows=%d pages=%d runs=%d window_s=%.3f alone_s=%.3f ratio=%.3f\n", alone.recordCount(), pages,
                    args.runs, w, a, w / a);
        return 0;
    });
}
