// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes it to
// .XLS, printing the time, the cells per second and the peak memory as one line of
// JSON. The rows also go to ROWS.json (one JSON array per row, numbers for numeric
// fields) so that another writer can write the same cells.
// Usage: xls_benchmark DATABASE YEAR OUTPUT.XLS ROWS.json
#include "BenchTimetable.h"
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "SendToExcel.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: xls_benchmark DATABASE YEAR OUTPUT.XLS ROWS.json\n");
        return 2;
    }
    try {
        Connection connection;
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, tabela, QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
        const ChosenFields fields = allFields(tabela);
        dumpRows(tabela, fields, QString::fromLocal8Bit(argv[4]), true);
        const QString output = QString::fromLocal8Bit(argv[3]);
        const long before = peakKilobytes();
        NoProgress progress;
        QElapsedTimer timer;
        timer.start();
        sendToExcel(tabela, fields, output, progress, [](const QString&) { return true; });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cells = double(tabela.recordCount() + 1) * double(fields.size());
        std::printf("{\"rows\": %d, \"fields\": %zu, \"seconds\": %.4f, \"cells_per_second\": %.0f, "
                    "\"peak_kb_before\": %ld, \"peak_kb\": %ld, \"bytes\": %lld}\n",
                    tabela.recordCount(), fields.size(), seconds, cells / seconds, before, peakKilobytes(),
                    QFileInfo(output).size());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
