#include "BenchTimetable.h"

#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "TimetableStatement.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
