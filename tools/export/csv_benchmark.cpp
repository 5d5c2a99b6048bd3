// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes its
// eleven fields to CSV, printing the time, the rows per second and the peak memory as
// one line of JSON. The rows also go to ROWS.json (the field names, then one JSON
// array of texts per row, null for a null value) for Python's csv module to write.
// Usage: csv_benchmark DATABASE YEAR OUTPUT.CSV ROWS.json
#include "BenchTimetable.h"
#include "Connection.h"
#include "CsvWriter.h"
#include "Dataset.h"
#include "Error.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: csv_benchmark DATABASE YEAR OUTPUT.CSV ROWS.json\n");
        return 2;
    }
    try {
        Connection connection;
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, tabela, QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
        const ChosenFields fields = allFields(tabela);
        dumpRows(tabela, fields, QString::fromLocal8Bit(argv[4]), false);
        const QString output = QString::fromLocal8Bit(argv[3]);
        const long before = peakKilobytes();
        NoProgress progress;
        QElapsedTimer timer;
        timer.start();
        CsvWriter(QStringLiteral(";")).write(tabela, fields, output, progress);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("{\"rows\": %d, \"fields\": %zu, \"seconds\": %.4f, \"rows_per_second\": %.0f, "
                    "\"peak_kb_before\": %ld, \"peak_kb\": %ld, \"bytes\": %lld}\n",
                    tabela.recordCount(), fields.size(), seconds, tabela.recordCount() / seconds, before,
                    peakKilobytes(), QFileInfo(output).size());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
