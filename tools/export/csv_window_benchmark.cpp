// The CSV export as a user runs it, beside the writer alone on the same rows:
//   csv_window_benchmark DATABASE YEAR FOLDER RUNS
// The real main window (offscreen) runs "Consultar" on a benchmark school, so that the
// grid holds the timetable; then each run takes the window and the writer alone in turn,
// the one that goes first alternating, each after a sync (runSideBySide), then write(2):
//   - the window, the grid on the first row as after "Consultar": "Exportar", ">>", the name, OK, until the success
//     notice has been shown, the dialog has closed and the grid has followed the export to
//     its last row;
//   - the writer alone: the same statement opened into a dataset of its own, no control
//     attached, written by the CSV writer;
//   - write(2) of the writer's bytes, in chunks of 64 KiB, with fsync as the writer does.
// Prints one line of JSON with each side's runs, their medians, the median of the runs'
// ratios (window / writer alone) and whether the files are equal.
// VELUNDA_SLOW_GRID_MOVE_NS_PER_1000_ROWS=N (benchmark builds) makes the grid N ns slower for
// every 1,000 rows each time it is told that the dataset moved.
#include "BenchTimetable.h"
#include "BenchWindow.h"
#include "CsvWriter.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "ErrorBox.h"
#include "SideBySide.h"
#include "TfExport.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// "Exportar", ">>", the file name, OK; until the dialog has closed and the grid has followed.
// The notices shown go to `notices`.
double exportFromWindow(BenchWindow& window, const QString& name, QStringList& notices)
{
    setMessageBoxHook([&](QMessageBox& box) { notices << box.text(); });
    const double s = window.exportThroughDialog(TfExport::Csv, name);
    setMessageBoxHook({});
    return s;
}

double writeAlone(Dataset& tabela, const QString& name)
{
    NoProgress progress;
    QElapsedTimer timer;
    timer.start();
    CsvWriter(QStringLiteral(";")).write(tabela, allFields(tabela), name, progress);
    return seconds(timer);
}

double writeBytes(const QByteArray& bytes, const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    constexpr qsizetype chunk = 1 << 16;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(std::min(chunk, bytes.size() - done)));
        if (n <= 0)
            return -1;
        done += n;
    }
    ::fsync(fd);
    ::close(fd);
    return seconds(timer);
}

QByteArray json(const std::vector<double>& runs)
{
    QByteArray out = "[";
    for (const double r : runs)
        out += (out.size() > 1 ? ", " : "") + QByteArray::number(r, 'f', 4);
    return out + "]";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runWindowBenchmark(app, argc, argv, [](const WindowBenchArguments& args, BenchWindow& window, Dataset& alone) {
        const QDir& folder = args.work;
        const int runs = args.runs;
        const Dataset& timetable = window.timetable();
        const DataGrid* grid = window.window().findChild<DataGrid*>(QStringLiteral("dbgAlunos"));
        QCoreApplication::processEvents();

        const QString fromWindow = folder.filePath(QStringLiteral("window"));
        const QString fromWriter = folder.filePath(QStringLiteral("alone.CSV"));
        const QString fromWrite = folder.filePath(QStringLiteral("write.CSV"));
        QStringList notices;
        bool followed = true;
        const SideBySide times = runSideBySide(
            runs,
            [&] {
                QFile::remove(fromWindow + QStringLiteral(".CSV"));
                const double w = exportFromWindow(window, fromWindow, notices);
                followed = followed && grid->currentIndex().row() == timetable.rowCount() - 1;
                return w;
            },
            [&] {
                QFile::remove(fromWriter);
                return writeAlone(alone, fromWriter);
            });
        const std::vector<double>& windowRuns = times.first;
        const std::vector<double>& aloneRuns = times.second;
        std::vector<double> ratios, writeRuns;
        for (size_t run = 0; run < windowRuns.size(); ++run)
            ratios.push_back(windowRuns[run] / aloneRuns[run]);
        QFile written(fromWriter);
        written.open(QIODevice::ReadOnly);
        const QByteArray bytes = written.readAll();
        for (int run = 0; run < runs; ++run) {
            QFile::remove(fromWrite);
            writeRuns.push_back(writeBytes(bytes, fromWrite));
        }
        QFile windowFile(fromWindow + QStringLiteral(".CSV"));
        windowFile.open(QIODevice::ReadOnly);
        const bool same = windowFile.readAll() == bytes && !bytes.isEmpty();
        const bool told = notices.size() == runs + 1
                          && notices.last()
                                 == QStringLiteral("O ARQUIVO: ") + fromWindow
                                        + QStringLiteral(".CSV FOI CRIADO COM SUCESSO.");
        std::printf(
            "{\"rows\": %d, \"grid_rows\": %d, \"runs\": %d, \"window_seconds\": %s, \"alone_seconds\": %s, "
            "\"window_median\": %.4f, \"alone_median\": %.4f, \"write_median\": %.4f, \"ratio\": %.4f, "
            "\"bytes\": %lld, \"same\": %s, \"notice\": %s, \"grid_on_last\": %s}\n",
            alone.rowCount(), grid->model()->rowCount(), runs, json(windowRuns).constData(), json(aloneRuns).constData(),
            median(windowRuns), median(aloneRuns), median(writeRuns), median(ratios), static_cast<long long>(bytes.size()),
            same ? "true" : "false", told ? "true" : "false", followed ? "true" : "false");
        return same && told && followed ? 0 : 1;
    });
}
