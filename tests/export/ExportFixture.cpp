/*
 * Gives the export tests a small SQLite timetable, and helpers to read back what was exported.
 * Rows are added through short-lived SQLite handles on the database file, while the datasets read
 * through the fixture's own connection. Lessons therefore have to be added before the timetable
 * dataset is opened if they are to be in its result. The free functions turn a CSV file and a
 * dataset into the same JSON shape, so that a test can compare the two directly.
 */
#include "ExportFixture.h"

#include "ChosenField.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <sqlite3.h>

namespace {

// ordem is the table's rowid, so rows inserted without it are numbered on from 3 and follow the
// two fixed lessons. The table valores starts empty and is filled by single().
const char* schema = R"(
CREATE TABLE horarios (
  ordem INTEGER PRIMARY KEY, NOME_PESSOA TEXT, MATR_SIAPE TEXT, ANO_LET INTEGER, PERIODO_LET INTEGER,
  DESC_DISCIPLINA TEXT, DIA_SEM INTEGER, HORA_INICIO TEXT, HORA_FINAL TEXT, SIGLA_TURMA TEXT,
  COD_TURNO TEXT, SIGLA_SALA TEXT);
INSERT INTO horarios VALUES
  (1, 'PROFESSOR UM', '1234567', 2026, 1, 'MATEMÁTICA', 2, '07:00:00', '07:50:00', '1A', 'M', 'B-12'),
  (2, 'PROFESSOR DOIS', '7654321', 2026, 1, 'FÍSICA', 5, '19:00:00', '19:50:00', '3B', 'N', NULL);
CREATE TABLE valores (id INTEGER PRIMARY KEY, texto TEXT);
)";

}  // namespace

// db_ is declared before horarios_ and so exists when the dataset takes its connection.
ExportFixture::ExportFixture() : db_(schema), horarios_(QStringLiteral("ADOQryHorarios"), &db_.connection())
{
    horarios_.setSql({QStringLiteral("SELECT NOME_PESSOA, MATR_SIAPE, ANO_LET, PERIODO_LET, DESC_DISCIPLINA, DIA_SEM,"),
                      QStringLiteral("  HORA_INICIO, HORA_FINAL, SIGLA_TURMA, COD_TURNO, SIGLA_SALA"),
                      QStringLiteral("FROM horarios ORDER BY ordem")});
    // One declaration for each column of the SELECT, in the same order. The dataset is left
    // closed, so a test can still add lessons or try a closed dataset.
    horarios_.declareFields({{QStringLiteral("NOME_PESSOA"), FieldType::String, 60},
                             {QStringLiteral("MATR_SIAPE"), FieldType::String, 7},
                             {QStringLiteral("ANO_LET"), FieldType::SmallInt, 0},
                             {QStringLiteral("PERIODO_LET"), FieldType::SmallInt, 0},
                             {QStringLiteral("DESC_DISCIPLINA"), FieldType::String, 100},
                             {QStringLiteral("DIA_SEM"), FieldType::Word, 0},
                             {QStringLiteral("HORA_INICIO"), FieldType::String, 8},
                             {QStringLiteral("HORA_FINAL"), FieldType::String, 8},
                             {QStringLiteral("SIGLA_TURMA"), FieldType::String, 10},
                             {QStringLiteral("COD_TURNO"), FieldType::String, 1},
                             {QStringLiteral("SIGLA_SALA"), FieldType::String, 10}});
}

void ExportFixture::addLessons(const std::vector<QByteArray>& names)
{
    sqlite3* db = nullptr;
    sqlite3_open(db_.path().toUtf8().constData(), &db);
    // One transaction for the whole list; otherwise SQLite would commit every row by itself, which
    // is slow for the thousands of lessons that fileErrors() adds.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO horarios (NOME_PESSOA, MATR_SIAPE, ANO_LET, PERIODO_LET, DESC_DISCIPLINA, DIA_SEM,"
                       " HORA_INICIO, HORA_FINAL, SIGLA_TURMA, COD_TURNO, SIGLA_SALA)"
                       " VALUES (?, '1111111', 2026, 2, 'QUÍMICA; ORGÂNICA', 3, '08:00:00', '08:50:00', '2C', 'M', NULL)",
                       -1, &insert, nullptr);
    for (const QByteArray& name : names) {
        // The bytes are bound with their length and without a check, so a test can also store text
        // that is not valid UTF-8.
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement has to be reset before it can be bound and run again for the next name.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::unique_ptr<Dataset> ExportFixture::single(const QByteArray& value)
{
    sqlite3* db = nullptr;
    sqlite3_open(db_.path().toUtf8().constData(), &db);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO valores (texto) VALUES (?)", -1, &insert, nullptr);
    // isNull() and not isEmpty(): QByteArray() is stored as NULL, QByteArray("") as a text of
    // length zero.
    if (value.isNull())
        sqlite3_bind_null(insert, 1);
    else
        sqlite3_bind_text(insert, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    // The last row id belongs to the handle that inserted the row, so it is read before that
    // handle is closed.
    const qint64 id = sqlite3_last_insert_rowid(db);
    sqlite3_close(db);
    auto dataset = std::make_unique<Dataset>(QStringLiteral("ADOValor"), &db_.connection());
    // Selecting by id keeps values from earlier calls on the same fixture out of the result.
    dataset->setSql({QStringLiteral("SELECT texto FROM valores WHERE id = %1").arg(id)});
    dataset->open();
    return dataset;
}

// The outer loop makes the result follow the order of names and not that of the dataset. A name
// that matches no field is left out without an error.
ChosenFields chosen(const Dataset& dataset, const QStringList& names)
{
    ChosenFields fields;
    for (const QString& name : names)
        for (int i = 0; i < dataset.fieldCount(); ++i)
            if (dataset.field(i).fieldName() == name)
                fields.push_back({name, i});
    return fields;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonArray pythonCsvRows(const QString& path, const QString& encoding)
{
    QProcess reader;
    // newline='' hands line ends to the csv module unchanged, so a CR LF inside a quoted value
    // survives.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                                 "    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)\n"),
                  path, encoding});
    // Not finishing within 30 seconds counts as a failure, just like an exit code other than 0.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

QJsonArray datasetRows(const Dataset& dataset)
{
    QJsonArray rows;
    QStringList names;
    for (int f = 0; f < dataset.fieldCount(); ++f)
        names << dataset.field(f).displayName();
    rows.append(QJsonArray::fromStringList(names));
    // Reads by row number, so the dataset's current record stays where it is.
    for (int r = 0; r < dataset.rowCount(); ++r) {
        QStringList row;
        for (int f = 0; f < dataset.fieldCount(); ++f)
            row << dataset.text(r, f);
        rows.append(QJsonArray::fromStringList(row));
    }
    return rows;
}
