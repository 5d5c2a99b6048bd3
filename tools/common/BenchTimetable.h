#pragma once

#include "ChosenField.h"
#include "ExportProgress.h"

#include <QString>
#include <functional>

class Connection;
class Dataset;

// What the export benchmarks share: the timetable of a benchmark school
// (velunda-make-bench-db), the rows for a reference writer, and the peak memory.

// A progress bar that only keeps its position.
struct NoProgress : ExportProgress {
    int p = 0;
    void setMaximum(int) override {}
    void setPosition(int position) override { p = position; }
    int position() const override { return p; }
};

// Opens the timetable (campus 1, the year, semester 1, all days, every shift) of the
// school in databasePath into tabela, declared with the timetable's fields.
void openBenchTimetable(Connection& connection, Dataset& tabela, const QString& databasePath, int year);

// Every field of the dataset, in order.
ChosenFields allFields(const Dataset& tabela);

// The field names, then one JSON array per row (null for a null value; numbers for
// numeric fields when numbersAsNumbers, else texts), one line each.
void dumpRows(const Dataset& tabela, const ChosenFields& fields, const QString& path, bool numbersAsNumbers);

long peakKilobytes();

// The main of an export benchmark: NAME DATABASE YEAR OUTPUT ROWS.json. Opens the
// timetable, dumps its rows for the reference writer, times `write` into OUTPUT and
// prints one line of JSON: rows, fields, seconds, rows/s, cells/s, peak memory, bytes.
using ExportWrite = std::function<void(Dataset&, const ChosenFields&, const QString& output, ExportProgress&)>;
int runExportBenchmark(int argc, char** argv, bool numbersAsNumbers, const ExportWrite& write);
