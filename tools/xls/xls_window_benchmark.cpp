// The .XLS export the way a user runs it, beside the writer alone on the same rows: the
// main window and its export dialog (shown offscreen, the grid attached to the timetable),
// "Consultar", then "Exportar" with Microsoft Excel and every field, OK; and sendToExcel
// on the same timetable opened into a dataset of its own, shown nowhere. After a warm-up
// of each, RUNS runs of each in turn. Writes WORK/window.XLS and WORK/alone.XLS and prints
// one line of JSON: rows, the seconds of every run of each side, their medians and ratio.
// Usage: xls_window_benchmark DATABASE YEAR WORK RUNS
#include "BenchTimetable.h"
#include "BenchWindow.h"
#include "Dataset.h"
#include "Error.h"
#include "SendToExcel.h"
#include "SideBySide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <vector>

namespace {

QString list(const std::vector<double>& v)
{
    QStringList out;
    for (double d : v)
        out << QString::number(d, 'f', 4);
    return out.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runWindowBenchmark(app, argc, argv, [](const WindowBenchArguments& args, BenchWindow& window, Dataset& alone) {
        const ChosenFields fields = allFields(alone);
        const QString windowFile = args.work.filePath(QStringLiteral("window.XLS"));
        const QString aloneFile = args.work.filePath(QStringLiteral("alone.XLS"));
        const auto viaWindow = [&] {
            QFile::remove(windowFile);  // no question about replacing it
            const double seconds = window.exportThroughDialog(TfExport::Excel, args.work.filePath(QStringLiteral("window")));
            if (!QFile::exists(windowFile))
                throw Error(QStringLiteral("the dialog wrote no %1").arg(windowFile));
            return seconds;
        };
        const auto byWriter = [&] {
            QFile::remove(aloneFile);
            NoProgress progress;
            QElapsedTimer timer;
            timer.start();
            sendToExcel(alone, fields, aloneFile, progress, [](const QString&) { return true; });
            return double(timer.nsecsElapsed()) / 1e9;
        };
        const SideBySide times = runSideBySide(args.runs, viaWindow, byWriter);
        const std::vector<double>& throughWindow = times.first;
        const std::vector<double>& writerAlone = times.second;
        const double w = median(throughWindow), a = median(writerAlone);
        std::printf(
            "{\"rows\": %d, \"fields\": %zu, \"window_seconds\": [%s], \"alone_seconds\": [%s], "
            "\"window_median\": %.4f, \"alone_median\": %.4f, \"ratio\": %.3f}\n",
            alone.recordCount(), fields.size(), qPrintable(list(throughWindow)), qPrintable(list(writerAlone)), w, a, w / a);
        return 0;
    });
}
