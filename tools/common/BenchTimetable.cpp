/*
 * Runs an export benchmark around a writer passed in as a function. The timetable is loaded into a
 * dataset, all its fields are chosen, and the rows are dumped as JSON lines before the clock
 * starts; then the writer alone is timed and one line of JSON with the figures goes to stdout.
 * Failures thrown as Error go to stderr instead, with exit code 1.
 */
#include "BenchTimetable.h"

#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "TimetableStatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

void openBenchTimetable(Connection& connection, Dataset& tabela, const QString& databasePath, int year)
{
    connection.open(QStringLiteral("Provider=SQLite;Data Source=") + databasePath);
    tabela.declareFields(timetableFields());
    TimetableFilters filters;
    filters.campus = QStringLiteral("1");
    tabela.setSql(buildTimetableStatement(filters));
    tabela.setParam(QStringLiteral("ANO"), year);
    tabela.setParam(QStringLiteral("SEMESTRE"), 1);
    tabela.open();
}

ChosenFields allFields(const Dataset& tabela)
{
    ChosenFields fields;
    // The position stored is the field's index in the dataset, which dumpRows later uses to read
    // the cells.
    for (int f = 0; f < tabela.fieldCount(); ++f)
        fields.push_back({tabela.field(f).displayName(), f});
    return fields;
}

void dumpRows(const Dataset& tabela, const ChosenFields& fields, const QString& path, bool numbersAsNumbers)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("cannot write %1").arg(path));
    QJsonArray names;
    for (const ChosenField& f : fields)
        names.append(f.text);
    file.write(QJsonDocument(names).toJson(QJsonDocument::Compact) + '\n');
    for (int r = 0; r < tabela.rowCount(); ++r) {
        QJsonArray row;
        for (const ChosenField& f : fields) {
            if (tabela.isNull(r, f.position))
                row.append(QJsonValue::Null);
            else if (numbersAsNumbers && isNumeric(tabela.field(f.position).dataType()))
                row.append(tabela.text(r, f.position).toDouble());
            else
                row.append(tabela.text(r, f.position));
        }
        file.write(QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n');
    }
}

// Linux gives ru_maxrss in kilobytes. It is the highest resident size since the process began and
// does not fall when memory is released.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runExportBenchmark(int argc, char** argv, bool numbersAsNumbers, const ExportWrite& write)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATABASE YEAR OUTPUT ROWS.json\n", argv[0]);
        return 2;
    }
    try {
        Connection connection;
        // Declared after the connection it points to, so it is destroyed before it.
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, tabela, QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
        const ChosenFields fields = allFields(tabela);
        dumpRows(tabela, fields, QString::fromLocal8Bit(argv[4]), numbersAsNumbers);
        const QString output = QString::fromLocal8Bit(argv[3]);
        // Taken after the dataset is loaded and dumped, so a later rise is due to the export. An
        // export that stays under the earlier peak shows no rise at all.
        const long before = peakKilobytes();
        NoProgress progress;
        QElapsedTimer timer;
        timer.start();
        write(tabela, fields, output, progress);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const int rows = tabela.recordCount();
        // The added row counts the field names: 1,000 rows of 10 fields make 10,010 cells.
        const double cells = double(rows + 1) * double(fields.size());
        std::printf(
            "{\"rows\": %d, \"fields\": %zu, \"seconds\": %.4f, \"rows_per_second\": %.0f, "
            "\"cells_per_second\": %.0f, \"peak_kb_before\": %ld, \"peak_kb\": %ld, \"bytes\": %lld}\n",
            rows, fields.size(), seconds, rows / seconds, cells / seconds, before, peakKilobytes(),
            QFileInfo(output).size());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
