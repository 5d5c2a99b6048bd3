// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes its
// eleven fields to CSV, printing the time, the rows per second and the peak memory as
// one line of JSON. The rows also go to ROWS.json (the field names, then one JSON
// array of texts per row, null for a null value) for Python's csv module to write.
// Usage: csv_benchmark DATABASE YEAR OUTPUT.CSV ROWS.json
#include "Connection.h"
#include "CsvWriter.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgress.h"
#include "TimetableStatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct NoProgress : ExportProgress {
    int p = 0;
    void setMaximum(int) override {}
    void setPosition(int position) override { p = position; }
    int position() const override { return p; }
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void dumpRows(const Dataset& tabela, const ChosenFields& fields, const QString& path)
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
        for (const ChosenField& f : fields)
            row.append(tabela.isNull(r, f.position) ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(tabela.text(r, f.position)));
        file.write(QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n');
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: csv_benchmark DATABASE YEAR OUTPUT.CSV ROWS.json\n");
        return 2;
    }
    try {
        Connection connection;
        connection.open(QStringLiteral("Provider=SQLite;Data Source=") + QString::fromLocal8Bit(argv[1]));
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        tabela.declareFields(timetableFields());
        TimetableFilters filters;
        filters.campus = QStringLiteral("1");
        tabela.setSql(buildTimetableStatement(filters));
        tabela.setParam(QStringLiteral("ANO"), std::atoi(argv[2]));
        tabela.setParam(QStringLiteral("SEMESTRE"), 1);
        tabela.open();
        ChosenFields fields;
        for (int f = 0; f < tabela.fieldCount(); ++f)
            fields.push_back({tabela.field(f).displayName(), f});
        dumpRows(tabela, fields, QString::fromLocal8Bit(argv[4]));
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
