// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes its
// eleven fields to CSV, printing the time, the rows per second and the peak memory as
// one line of JSON. The rows also go to ROWS.json (the field names, then one JSON
// array of texts per row, null for a null value) for Python's csv module to write.
// Usage: csv_benchmark DATABASE YEAR OUTPUT.CSV ROWS.json
#include "BenchTimetable.h"
#include "CsvWriter.h"

int main(int argc, char** argv)
{
    return runExportBenchmark(
        argc, argv, false, [](Dataset& tabela, const ChosenFields& fields, const QString& output, ExportProgress& progress) {
            CsvWriter(QStringLiteral(";")).write(tabela, fields, output, progress);
        });
}
