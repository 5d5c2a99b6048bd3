// The attendance sheet the way a user runs it, beside the report alone on the same rows:
// the main window (shown offscreen, the grid attached to the timetable), "Consultar", then
// "Imprimir", the preview paged through to its last page and closed; and the same sheet
// over the timetable opened into a dataset of its own, its preview paged through alike.
// After a warm-up of each, RUNS runs of each in turn. Then both write their PDF
// (WORK/window.pdf through "Imprimir", WORK/alone.pdf) for the script to compare. Prints
// one line of key=value pairs: rows, pages, the medians and their ratio.
// Usage: report_window_benchmark DATABASE YEAR WORK RUNS
#include "AttendanceSheet.h"
#include "BenchTimetable.h"
#include "BenchWindow.h"
#include "Connection.h"
#include "DataSource.h"
#include "Dataset.h"
#include "Error.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The header the window gave its sheet at "Imprimir", and the same shading of the lines.
void copyHeader(AttendanceSheet& from, AttendanceSheet& to)
{
    for (const char* name : {"ppLabelNomeCampus", "pplbData", "pplbTurno", "ppLabelDepartamento1",
                             "ppLabelDepartamento2"}) {
        const ReportLabel& source = from.label(QString::fromLatin1(name));
        ReportLabel& target = to.label(QString::fromLatin1(name));
        target.setCaption(source.caption());
        target.setVisible(source.isVisible());
    }
    ReportRegion& region = to.region(QStringLiteral("ppRegion1"));
    to.band(QStringLiteral("ppDetailBand1")).setBeforePrint([&region] {
        region.setFill(region.fill().rgb() == qRgb(255, 255, 255) ? QColor(244, 244, 244) : QColor(Qt::white));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATABASE YEAR WORK RUNS\n", argv[0]);
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const int year = std::atoi(argv[2]);
    const QDir work(QString::fromLocal8Bit(argv[3]));
    const int runs = std::max(1, std::atoi(argv[4]));
    try {
        BenchWindow window(database, year);
        window.consultar();

        Connection connection;
        Dataset alone(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, alone, database, year);
        DataSource source(QStringLiteral("DSHorarios"), &alone);
        AttendanceSheet sheet(&source);

        std::vector<double> throughWindow, reportAlone;
        int pages = 0;
        const auto viaWindow = [&] { throughWindow.push_back(window.previewAllPages()); };
        const auto byItself = [&] {
            QElapsedTimer timer;
            timer.start();
            ReportPreview preview(sheet);
            pages = preview.pageCount();
            whenModalOpens([&preview](QWidget*) { pageThroughAndClose(preview); });
            preview.exec();
            QApplication::processEvents();
            reportAlone.push_back(double(timer.nsecsElapsed()) / 1e9);
        };
        viaWindow();  // warm-up; sets the window's header
        copyHeader(window.sheet(), sheet);
        byItself();
        throughWindow.clear();
        reportAlone.clear();
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                viaWindow();
                byItself();
            } else {
                byItself();
                viaWindow();
            }
        }

        window.sheet().setOutputDevice(Report::OutputDevice::PdfFile);
        window.sheet().setOutputFile(work.filePath(QStringLiteral("window.pdf")));
        window.imprimir();
        sheet.writePdf(work.filePath(QStringLiteral("alone.pdf")));

        const double w = median(throughWindow), a = median(reportAlone);
        std::printf("rows=%d pages=%d runs=%d window_s=%.3f alone_s=%.3f ratio=%.3f\n", alone.recordCount(), pages,
                    runs, w, a, w / a);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
