// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes it to
// .XLS, printing the time, the cells per second and the peak memory as one line of
// JSON. The rows also go to ROWS.json (one JSON array per row, numbers for numeric
// fields) so that another writer can write the same cells.
// Usage: xls_benchmark DATABASE YEAR OUTPUT.XLS ROWS.json
#include "BenchTimetable.h"
#include "SendToExcel.h"

int main(int argc, char** argv)
{
    return runExportBenchmark(
        argc, argv, true, [](Dataset& tabela, const ChosenFields& fields, const QString& output, ExportProgress& progress) {
            sendToExcel(tabela, fields, output, progress, [](const QString&) { return true; });
        });
}
