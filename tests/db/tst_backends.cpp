/*
 * Feeds the same statements to two connections on one database file, one using the SQLite provider
 * and one going through ODBC, and holds both to one expected text. initTestCase builds that file
 * once and opens both connections, which sameResults, longText and statementErrors then share. A
 * data row passes through fieldDefs into a Dataset, and dump flattens what comes back into a
 * single string. openErrors opens a connection of its own, so its failures don't touch the shared
 * pair.
 */
#include "Connection.h"
#include "ConnectionSetting.h"
#include "Dataset.h"
#include "Error.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The same statements through the SQLite back end and through ODBC (unixODBC and the
// SQLite ODBC driver, our T-SQL functions loaded as an extension) give the same rows.

namespace {

const QString sqliteOdbcDriver = QStringLiteral(VELUNDA_SQLITE_ODBC_DRIVER);

// sqlite3_exec runs every statement in the string in turn and stops at the first that fails, so a
// whole schema with its rows can go in one call.
bool exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        qWarning("%s", message);
    // SQLite allocates the message, so SQLite must free it; after a success it is still null,
    // which sqlite3_free accepts.
    sqlite3_free(message);
    return ok;
}

// "NAME type size" separated by ';', type I (integer), S (small integer), W (byte), T (text).
std::vector<FieldDef> fieldDefs(const QString& description)
{
    std::vector<FieldDef> defs;
    for (const QString& f : description.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = f.split(u' ');
        // Each entry needs a type word: without one, value(1) is an empty string and has no first
        // character.
        const QChar t = p.value(1).at(0);
        // Any letter other than I, S or W falls through to String, so a mistyped type isn't
        // reported here.
        const FieldType type = t == u'I'   ? FieldType::Integer
                               : t == u'S' ? FieldType::SmallInt
                               : t == u'W' ? FieldType::Word
                                           : FieldType::String;
        // "ANO_LET S 0" becomes {ANO_LET, SmallInt, 0}; a size left out also reads as 0.
        defs.push_back({p.value(0), type, p.value(2).toInt()});
    }
    return defs;
}

// Puts the field names first, then the rows, as in "cod_pessoa,NOME_PESSOA,P|3,Ana Brandão,3". An
// empty result gives the names alone, with no '|'. Separators inside values aren't escaped, so
// test data should avoid them.
QString dump(const Dataset& ds)
{
    QStringList rows;
    QStringList names;
    for (int f = 0; f < ds.fieldCount(); ++f)
        names << ds.field(f).fieldName();
    rows << names.join(u',');
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList cells;
        // Null has its own mark because NULL and '' must stay apart: NOTA is NULL in row 2 of
        // AULAS and empty in row 3.
        for (int f = 0; f < ds.fieldCount(); ++f)
            cells << (ds.isNull(r, f) ? QStringLiteral("<null>") : ds.text(r, f));
        rows << cells.join(u',');
    }
    return rows.join(u'|');
}

}  // namespace

class BackendsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameResults_data();
    void sameResults();
    void longText();
    void statementErrors_data();
    void statementErrors();
    void openErrors_data();
    void openErrors();

private:
    QString odbcString(const QString& database) const;

    // Declared before the connections, so it is destroyed after them and the folder outlives
    // whatever they hold in it.
    QTemporaryDir dir_;
    QString path_;
    QString longText_;
    Connection sqlite_;
    Connection odbc_;
};

// The three values go into one arg call, which replaces all markers in a single pass. A "%1"
// inside database therefore survives, and openErrors_data relies on that to have the folder filled
// in later. Chained arg calls would replace it too early.
QString BackendsTest::odbcString(const QString& database) const
{
    return QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2;NoCreat=1;LoadExt=%3")
        .arg(sqliteOdbcDriver, database, QStringLiteral(VELUNDA_TSQL_EXTENSION));
}

void BackendsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("VELUNDA_CONNECTION_STRING", "Provider=SQLite");
    // A failure in initTestCase keeps Qt Test from running the test functions, so a missing driver
    // is reported once instead of in each ODBC comparison.
    QVERIFY2(QFile::exists(sqliteOdbcDriver), "the SQLite ODBC driver (libsqliteodbc) is needed");
    path_ = dir_.filePath(QStringLiteral("fixture.sqlite"));
    // Ten characters repeated 1500 times make 15000, or 18000 bytes in UTF-8, since ç and ã take
    // two bytes each.
    longText_ = QString(QStringLiteral("Conceição ")).repeated(1500);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
    // Written through SQLite's own API, so the classes under test have no part in making the data.
    // The rows differ on purpose: lesson 4 points to person 9, who doesn't exist, person 2 has no
    // name, and the times come with the date 1899-12-30, with a real date or with none. Lesson 4
    // gets the long text and has the highest ID, so longText finds it as the last row.
    QVERIFY(
        exec(db, QStringLiteral(
                     "CREATE TABLE PESSOAS (COD_PESSOA INTEGER PRIMARY KEY, NOME_PESSOA VARCHAR(70));"
                     "INSERT INTO PESSOAS VALUES (1, 'José Conceição'), (2, NULL), (3, 'Ana Brandão');"
                     "CREATE TABLE AULAS (ID INTEGER PRIMARY KEY, COD_PESSOA INTEGER, ANO_LET SMALLINT, PERIODO_LET TINYINT,"
                     " DIA_SEM TINYINT, HORARIO_INICIO DATETIME, HORARIO_FINAL DATETIME, SIGLA_SALA VARCHAR(20), NOTA TEXT,"
                     " PESO REAL, GRANDE BIGINT);"
                     "INSERT INTO AULAS VALUES"
                     " (1, 1, 2024, 1, 2, '1899-12-30 07:30:00', '1899-12-30 09:10:00', 'LAB-INFORMATICA-01', 'a', 1.5,"
                     "  5000000000),"
                     " (2, 2, 2024, 2, 7, '19:00:00', '20:40:00', NULL, NULL, NULL, NULL),"
                     " (3, 3, 2023, 1, 3, '2023-03-01 13:00:00', '2023-03-01 14:40:00', 'S1', '', -2.5, -1),"
                     " (4, 9, 2024, 1, 1, NULL, NULL, 'Sala ção', 'b', 0.25, 0);"
                     "UPDATE AULAS SET NOTA = '%1' WHERE ID = 4;")
                     .arg(longText_)));
    sqlite3_close(db);
    sqlite_.open(QStringLiteral("Provider=SQLite;Data Source=") + path_);
    odbc_.open(odbcString(path_));
}

void BackendsTest::sameResults_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("params");  // NAME=value or NAME=null, separated by ','
    QTest::addColumn<QString>("expected");

    // Both uses of :SEMESTRE take one value, and :NOT_A_PARAM stands in an SQL comment. That
    // comment ends at the line break, so losing the break would swallow the order by.
    const QString timetable = QStringLiteral(
        "select p.NOME_PESSOA, a.ANO_LET, a.PERIODO_LET, a.DIA_SEM,\r\n"
        "  Convert(varchar(8), a.HORARIO_INICIO, 8) AS HORA_INICIO, Convert(varchar(8), a.HORARIO_FINAL, 8) AS HORA_FINAL,\r\n"
        "  a.SIGLA_SALA, a.ID\r\n"
        "from AULAS a left join PESSOAS p on p.COD_PESSOA = a.COD_PESSOA\r\n"
        "where a.ANO_LET = :ANO and (:SEMESTRE is null or a.PERIODO_LET = :SEMESTRE) -- :NOT_A_PARAM\r\n"
        "order by a.ID");
    // The declaration decides order, spelling and length: SIGLA_SALA comes first, periodo_let
    // matches PERIODO_LET, "LAB-INFORMATICA-01" is cut to ten characters, and the selected but
    // undeclared ID doesn't appear.
    const QString fields = QStringLiteral(
        "SIGLA_SALA T 10;NOME_PESSOA T 70;ANO_LET S 0;periodo_let W 0;DIA_SEM W 0;HORA_INICIO T 8;HORA_FINAL T 8");

    // With SEMESTRE unset, ":SEMESTRE is null" holds and lessons 1, 2 and 4 of 2024 all come back.
    QTest::newRow("declared fields, unset parameter is NULL")
        << timetable << fields << "ANO=2024"
        << "SIGLA_SALA,NOME_PESSOA,ANO_LET,periodo_let,DIA_SEM,HORA_INICIO,HORA_FINAL"
           "|LAB-INFORM,José Conceição,2024,1,2,07:30:00,09:10:00"
           "|<null>,<null>,2024,2,7,19:00:00,20:40:00"
           "|Sala ção,<null>,2024,1,1,<null>,<null>";
    QTest::newRow("declared fields, both parameters")
        << timetable << fields << "ANO=2024,SEMESTRE=2"
        << "SIGLA_SALA,NOME_PESSOA,ANO_LET,periodo_let,DIA_SEM,HORA_INICIO,HORA_FINAL"
           "|<null>,<null>,2024,2,7,19:00:00,20:40:00";
    QTest::newRow("no rows") << timetable << fields << "ANO=1990,SEMESTRE=null"
                             << "SIGLA_SALA,NOME_PESSOA,ANO_LET,periodo_let,DIA_SEM,HORA_INICIO,HORA_FINAL";
    // Setting COD once fills :cod and :COD alike, so parameter names ignore case.
    QTest::newRow("result fields, a repeated parameter")
        << "select COD_PESSOA as cod_pessoa, NOME_PESSOA, :COD as P from PESSOAS\r\n"
           "where COD_PESSOA = :cod or :COD is null order by 1"
        << ""
        << "COD=3"
        << "cod_pessoa,NOME_PESSOA,P|3,Ana Brandão,3";
    // 5000000000 doesn't fit in 32 bits, and with no declared size the room name comes back whole.
    QTest::newRow("result fields of every type")
        << "select ID, ANO_LET, PERIODO_LET, SIGLA_SALA, PESO, GRANDE, HORARIO_INICIO from AULAS where ID < 4 order by ID"
        << ""
        << ""
        << "ID,ANO_LET,PERIODO_LET,SIGLA_SALA,PESO,GRANDE,HORARIO_INICIO"
           "|1,2024,1,LAB-INFORMATICA-01,1.5,5000000000,1899-12-30 07:30:00"
           "|2,2024,2,<null>,<null>,<null>,19:00:00"
           "|3,2023,1,S1,-2.5,-1,2023-03-01 13:00:00";
}

void BackendsTest::sameResults()
{
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    // A failed QCOMPARE returns from the slot, so a wrong SQLite result means ODBC isn't tried for
    // that row.
    for (Connection* connection : {&sqlite_, &odbc_}) {
        Dataset ds(QStringLiteral("Q"), connection);
        ds.setSql(sql.split(QStringLiteral("\r\n")));
        if (!fields.isEmpty())
            ds.declareFields(fieldDefs(fields));
        for (const QString& p : params.split(u',', Qt::SkipEmptyParts)) {
            // Only the first '=' separates name from value. Values other than null must be whole
            // numbers, because toLongLong turns anything else into 0.
            const QString name = p.section(u'=', 0, 0), value = p.section(u'=', 1);
            if (value == QLatin1String("null"))
                ds.setParamNull(name);
            else
                ds.setParam(name, value.toLongLong());
        }
        ds.open();
        QCOMPARE(dump(ds), expected);
    }
}

void BackendsTest::longText()
{
    QString texts[2];
    int i = 0;
    for (Connection* connection : {&sqlite_, &odbc_}) {
        Dataset ds(QStringLiteral("Q"), connection);
        ds.addSql(QStringLiteral("select * from AULAS order by ID"));
        ds.open();
        QCOMPARE(ds.rowCount(), 4);
        // The field is fetched once, before last(), and must then give the value of the row the
        // dataset has moved to.
        Field& nota = ds.fieldByName(QStringLiteral("NOTA"));
        ds.last();
        QCOMPARE(nota.asString(), longText_);
        texts[i++] = dump(ds);
    }
    // Compares every column of every row, including types and long text that sameResults doesn't
    // select.
    QCOMPARE(texts[1], texts[0]);
}

void BackendsTest::statementErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing table") << "select * from NADA"
                                   << ""
                                   << "no such table: NADA";
    QTest::newRow("missing column") << "select NADA from AULAS"
                                    << ""
                                    << "no such column: NADA";
    QTest::newRow("syntax") << "select from where"
                            << ""
                            << "syntax error";
    // The SQL itself is valid here; open must fail because the result has no SIGLA to fill the
    // declared field.
    QTest::newRow("declared field not returned") << "select ID from AULAS"
                                                 << "ID I 0;SIGLA T 10"
                                                 << "Q: Field 'SIGLA' not found";
}

void BackendsTest::statementErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    QFETCH(QString, message);
    for (Connection* connection : {&sqlite_, &odbc_}) {
        Dataset ds(QStringLiteral("Q"), connection);
        ds.addSql(sql);
        if (!fields.isEmpty())
            ds.declareFields(fieldDefs(fields));
        const QString text = errorOf([&] { ds.open(); });
        // Only a part is compared, which leaves each back end free to put its own words around
        // SQLite's message.
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(!ds.isOpen());
    }
}

void BackendsTest::openErrors_data()
{
    QTest::addColumn<QString>("connectionString");  // %1: the fixture folder
    QTest::addColumn<QString>("message");

    QTest::newRow("missing SQLite file") << "Provider=SQLite;Data Source=%1/missing.sqlite"
                                         << settingErrorText(
                                                "indica na chave 'Data Source' um arquivo de banco de dados que não existe");
    // The folder exists, so this passes the check for a missing file and must fail on reading.
    QTest::newRow("folder as SQLite file")
        << "Provider=SQLite;Data Source=%1"
        << settingErrorText("indica na chave 'Data Source' um arquivo de banco de dados que não pode ser lido");
    QTest::newRow("missing ODBC driver file")
        << "Provider=MSDASQL;Driver=%1/libnothing.so;Database=x"
        << settingErrorText("indica na chave 'Driver' um arquivo de driver que não existe");
    QTest::newRow("the driver's own message") << odbcString(QStringLiteral("%1/missing.sqlite")) << "[SQLite]connect failed";
}

void BackendsTest::openErrors()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, message);
    Connection connection;
    const QString text = errorOf([&] { connection.open(connectionString.arg(dir_.path()), variableSettingPlace()); });
    QCOMPARE(text, message);
    QVERIFY(!connection.isOpen());
    // SQLite by default creates a database that isn't there, so a mistyped path could leave an
    // empty file behind.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("missing.sqlite"))));
}

QTEST_GUILESS_MAIN(BackendsTest)
#include "tst_backends.moc"
