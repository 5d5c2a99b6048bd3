// Opens the timetable of a benchmark school (velunda-make-bench-db) and writes it to
// .XLS, printing the time, the cells per second and the peak memory as one line of
// JSON. The rows also go to ROWS.json (one JSON array per row, numbers for numeric
// fields) so that another writer can write the same cells.
// Usage: xls_benchmark DATABASE YEAR OUTPUT.XLS ROWS.json
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgress.h"
#include "SendToExcel.h"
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

void dumpRows(Dataset& tabela, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("cannot write %1").arg(path));
    QJsonArray names;
    for (int f = 0; f < tabela.fieldCount(); ++f)
        names.append(tabela.field(f).displayName());
    file.write(QJsonDocument(names).toJson(QJsonDocument::Compact) + '\n');
    for (int r = 0; r < tabela.recordCount(); ++r) {
        QJsonArray row;
        for (int f = 0; f < tabela.fieldCount(); ++f) {
            if (tabela.isNull(r, f))
                row.append(QJsonValue::Null);
            else if (isNumeric(tabela.field(f).dataType()))
                row.append(tabela.text(r, f).toDouble());
            else
                row.append(tabela.text(r, f));
        }
        file.write(QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n');
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: xls_benchmark DATABASE YEAR OUTPUT.XLS ROWS.json\n");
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
        dumpRows(tabela, QString::fromLocal8Bit(argv[4]));

        ChosenFields fields;
        for (int f = 0; f < tabela.fieldCount(); ++f)
            fields.push_back({tabela.field(f).displayName(), f});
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
