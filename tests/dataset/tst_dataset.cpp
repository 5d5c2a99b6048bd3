/*
 * Checks Dataset against a real database: statement text and parameters, declared and result
 * fields, navigation events, error messages, conversions and large results. A small fixture
 * database is built once and opened through one shared connection; the tests then make their own
 * Dataset on it, so no cursor or parameter passes from one test to the next. The data-driven pairs
 * feed one body from a table of rows, where the expected column also tells whether opening should
 * succeed. Some expectations depend on the back end, SQLite or SQL Server through FreeTDS, which
 * onTdsBackend() tells apart.
 */
#include "Connection.h"
#include "Dataset.h"
#include "DatasetObserver.h"
#include "Error.h"
#include "TdsServer.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Keeps the events in the order they arrive, so a test can compare the whole list and notice an
// extra event as well as a lost one. Tests clear it between phases.
struct EventLog : DatasetObserver {
    QList<DatasetEvent> events;
    void datasetEvent(Dataset&, DatasetEvent e) override { events << e; }
};

}  // namespace

class DatasetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots; if a check in it fails, the tests that rely on the
    // fixture do not run.
    void initTestCase();
    void statementAndParameters();
    void declaredFields();
    void resultFieldsAndLookup();
    void navigationAndObservers();
    void errors();
    void typedParameters_data();
    void typedParameters();
    void hostileCells_data();
    void hostileCells();
    void resultPast4GiB();
    void convertStyle8_data();
    void convertStyle8();
    void manyRows();

private:
    // Declared before the connection, so destroyed after it: the connection is gone by the time
    // the directory and the database file in it are removed.
    QTemporaryDir dir_;
    QString path_;
    Connection connection_;
};

void DatasetTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("fixture.sqlite"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
    // Row 2 holds the NULLs and the extreme small values, row 3 a name longer than its
    // VARCHAR(10), which SQLite does not enforce. The departments form a tree, 12 over 40 and 41,
    // and 40 over 50, so a query for the children of 12 must leave the grandchild 50 out.
    execSql(db, QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10), SMALL SMALLINT, B TINYINT, T TEXT);"
                               "INSERT INTO T VALUES (1, 'Ana', 5, 200, 'x');"
                               "INSERT INTO T VALUES (2, NULL, -32768, 255, NULL);"
                               "INSERT INTO T VALUES (3, 'Conceição Aparecida', 7, 3, 'z');"
                               "CREATE TABLE uo_departamentos (cod_departamento SMALLINT, cod_pai SMALLINT);"
                               "INSERT INTO uo_departamentos VALUES (12, NULL), (40, 12), (41, 12), (50, 40);"));
    // The handle that wrote the fixture is closed before the shared connection opens the same
    // file.
    sqlite3_close(db);
    connection_.open(fixtureConnectionString(path_));
}

void DatasetTest::statementAndParameters()
{
    Dataset ds(QStringLiteral("Q"), &connection_);
    ds.addSql(QStringLiteral("select ID from T"));
    ds.addSql(QStringLiteral("where ID >= :FROM_ID"));
    // A colon inside a quoted literal is text, not a parameter, and TO_ID and to_id are one
    // parameter listed under its first spelling. The two names below therefore come from four
    // colons.
    ds.addSql(QStringLiteral("and ':NOT_A_PARAM' <> '' and (:TO_ID is null or ID <= :to_id)"));
    QCOMPARE(ds.sqlText(), QStringLiteral("select ID from T\r\nwhere ID >= :FROM_ID\r\nand ':NOT_A_PARAM' <> '' "
                                          "and (:TO_ID is null or ID <= :to_id)"));
    QCOMPARE(ds.paramNames(), QStringList({QStringLiteral("FROM_ID"), QStringLiteral("TO_ID")}));

    ds.setParam(QStringLiteral("from_id"), 2);  // TO_ID unset: a NULL
    // With TO_ID null the upper bound drops out, so ID >= 2 leaves rows 2 and 3.
    ds.open();
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asString(), QStringLiteral("2"));

    // Closed and reopened: the same statement with the values bound last.
    ds.close();
    ds.setParam(QStringLiteral("TO_ID"), 2);
    // Now both bounds are 2 and one row remains; FROM_ID was not set again, so its value must have
    // survived the close.
    ds.open();
    QCOMPARE(ds.recordCount(), 1);

    // Changing the text closes; a value holds while its name stays in the text.
    ds.setSql({QStringLiteral("select ID from T where ID >= :FROM_ID")});
    QVERIFY(!ds.isOpen());
    QCOMPARE(ds.param(QStringLiteral("FROM_ID")), std::optional<std::int64_t>(2));
    QCOMPARE(ds.param(QStringLiteral("TO_ID")), std::nullopt);
    QCOMPARE(errorOf([&] { ds.setParam(QStringLiteral("TO_ID"), 1); }),
             QStringLiteral("Q: Parâmetro 'TO_ID' não encontrado"));
}

void DatasetTest::declaredFields()
{
    Dataset ds(QStringLiteral("Q"), &connection_);
    // The declared order differs from the select list on purpose of the check: field(0) is NAME
    // although the statement returns it last, so columns must be matched by name. T is selected
    // but not declared and stays unknown.
    ds.declareFields({{QStringLiteral("NAME"), FieldType::String, 5},
                      {QStringLiteral("SMALL"), FieldType::SmallInt, 0},
                      {QStringLiteral("B"), FieldType::Word, 0},
                      {QStringLiteral("ID"), FieldType::Integer, 0}});
    ds.addSql(QStringLiteral("select ID, T, B, SMALL, NAME from T order by ID"));

    // Declared fields exist and read empty while closed.
    QCOMPARE(ds.fieldCount(), 4);
    QVERIFY(ds.fieldByName(QStringLiteral("NAME")).isNull());
    QCOMPARE(ds.fieldByName(QStringLiteral("NAME")).asString(), QString());
    QCOMPARE(errorOf([&] { ds.fieldByName(QStringLiteral("T")); }), QStringLiteral("Q: Field 'T' not found"));

    ds.open();
    QCOMPARE(ds.field(0).asString(), QStringLiteral("Ana"));
    QCOMPARE(ds.field(2).asString(), QStringLiteral("200"));
    // Row 2 has a NULL name, whose text is empty, beside the lowest 16-bit value, which must not
    // be mistaken for a null.
    ds.next();
    QVERIFY(ds.field(0).isNull());
    QCOMPARE(ds.field(0).asString(), QString());
    QCOMPARE(ds.field(1).asString(), QStringLiteral("-32768"));
    QCOMPARE(ds.field(2).asString(), QStringLiteral("255"));
    QVERIFY(!ds.field(1).value().isNull());
    ds.next();
    QCOMPARE(ds.field(0).asString(), QStringLiteral("Conce"));  // cut to 5 characters, not bytes
    // An Integer field hands out its value as a 64-bit QVariant, so the comparison needs
    // qlonglong.
    QCOMPARE(ds.field(3).value(), QVariant(qlonglong(3)));
}

// Without declared fields the result supplies them: there are none before opening, one while open
// with the type of its column, and none again after closing.
void DatasetTest::resultFieldsAndLookup()
{
    Dataset ds(QStringLiteral("QryFilhos"), &connection_);
    ds.addSql(QStringLiteral("select cod_departamento from uo_departamentos where cod_departamento = :D"));
    ds.addSql(QStringLiteral("union"));
    ds.addSql(QStringLiteral("select cod_departamento from uo_departamentos where cod_pai = :D"));
    QCOMPARE(ds.fieldCount(), 0);
    QCOMPARE(errorOf([&] { ds.fieldByName(QStringLiteral("COD_DEPARTAMENTO")); }),
             QStringLiteral("QryFilhos: Field 'COD_DEPARTAMENTO' not found"));
    // One setParam serves both uses of :D. The first select gives 12 itself, the second its
    // children 40 and 41.
    ds.setParam(QStringLiteral("D"), 12);
    ds.open();
    QCOMPARE(ds.fieldCount(), 1);
    QCOMPARE(ds.field(0).dataType(), FieldType::SmallInt);
    QStringList codes;
    for (ds.first(); !ds.eof(); ds.next())
        codes << ds.fieldByName(QStringLiteral("COD_DEPARTAMENTO")).asString();
    QCOMPARE(codes, QStringList({QStringLiteral("12"), QStringLiteral("40"), QStringLiteral("41")}));
    ds.close();
    QCOMPARE(ds.fieldCount(), 0);
}

void DatasetTest::navigationAndObservers()
{
    Dataset ds(QStringLiteral("Q"), &connection_);
    ds.addSql(QStringLiteral("select ID, NAME from T order by ID"));
    EventLog log;
    ds.addObserver(&log);
    // A dataset that was never opened already reports eof, so a loop over it would end at once.
    QVERIFY(ds.eof());
    ds.open();
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(!ds.eof());
    ds.last();
    QCOMPARE(ds.recNo(), 2);
    ds.next();  // past the last record: eof, still on the last
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 2);
    // The field name matches without regard to case and the value is given as text. A hit moves to
    // that record; the miss below leaves the cursor where it was.
    QVERIFY(ds.locate(QStringLiteral("id"), QStringLiteral("2")));
    QCOMPARE(ds.recNo(), 1);
    QVERIFY(!ds.locate(QStringLiteral("ID"), QStringLiteral("9")));
    QCOMPARE(ds.recNo(), 1);
    // Opening gives one event; last, the step past the end and the successful locate give the
    // three scrolls. The failed locate adds none.
    QCOMPARE(log.events, QList<DatasetEvent>({DatasetEvent::Opened, DatasetEvent::Scrolled, DatasetEvent::Scrolled,
                                              DatasetEvent::Scrolled}));

    // Resumed controls are told once what they missed, and nothing when the row stands where it stood.
    log.events.clear();
    // The cursor stands on record 1, goes to 0 and comes back to 1, so there is nothing to report
    // on resuming.
    ds.disableControls();
    ds.first();
    ds.next();
    ds.enableControls();
    QCOMPARE(log.events, QList<DatasetEvent>());
    // Disabling nests: two calls need two enables. The move from record 1 to 0 is held back until
    // the second one and then reported once.
    ds.disableControls();
    ds.disableControls();
    ds.first();
    ds.enableControls();
    QCOMPARE(log.events, QList<DatasetEvent>());  // still disabled once
    ds.enableControls();
    QCOMPARE(log.events, QList<DatasetEvent>({DatasetEvent::Scrolled}));
    log.events.clear();
    // A close and reopen while disabled collapses into a single Resynced, not a Closed and Opened
    // pair, since rows and fields may have been replaced.
    ds.disableControls();
    ds.close();
    ds.open();
    ds.enableControls();
    QCOMPARE(log.events, QList<DatasetEvent>({DatasetEvent::Resynced}));
    // The log is declared after the dataset and so dies first; removing it keeps the dataset from
    // holding a pointer to a dead observer.
    ds.removeObserver(&log);

    // An open result without rows is at eof from the start and has -1 as its record number, unlike
    // the 0 of a first record.
    Dataset empty(QStringLiteral("E"), &connection_);
    empty.addSql(QStringLiteral("select ID from T where 0"));
    empty.open();
    QVERIFY(empty.eof());
    QCOMPARE(empty.recNo(), -1);
    QCOMPARE(empty.recordCount(), 0);
}

void DatasetTest::errors()
{
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection_);
    // Declaring a field the statement does not return is no error in itself; it shows when the
    // dataset opens and must leave it closed.
    ds.declareFields({{QStringLiteral("MISSING"), FieldType::String, 10}});
    ds.addSql(QStringLiteral("select ID from T"));
    QCOMPARE(errorOf([&] { ds.recordCount(); }),
             QStringLiteral("ADOQryHorarios: Cannot perform this operation on a closed dataset"));
    QCOMPARE(errorOf([&] { ds.first(); }),
             QStringLiteral("ADOQryHorarios: Cannot perform this operation on a closed dataset"));
    QCOMPARE(errorOf([&] { ds.open(); }), QStringLiteral("ADOQryHorarios: Field 'MISSING' not found"));
    QVERIFY(!ds.isOpen());

    Dataset bad(QStringLiteral("B"), &connection_);
    // Errors of the database come through without the dataset's name in front, unlike the
    // dataset's own errors above.
    bad.addSql(QStringLiteral("select NOPE from T"));
    // Each back end's own words: SQLite's, or SQL Server's through FreeTDS.
    QCOMPARE(errorOf([&] { bad.open(); }), onTdsBackend()
                                               ? QStringLiteral("[FreeTDS][SQL Server]Invalid column name 'NOPE'.")
                                               : QStringLiteral("no such column: NOPE"));
    QVERIFY(!bad.isOpen());
    bad.setSql({QStringLiteral("select * from NO_TABLE")});
    QCOMPARE(errorOf([&] { bad.open(); }), onTdsBackend()
                                               ? QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'NO_TABLE'.")
                                               : QStringLiteral("no such table: NO_TABLE"));

    // SQLite by default creates a file that is not there, so the test checks both that opening is
    // refused and that no empty database was left behind.
    Connection missing;
    QVERIFY(errorOf([&] {
                missing.open(QStringLiteral("Provider=SQLite;Data Source=") + dir_.filePath(QStringLiteral("none.db")));
            }).contains(QStringLiteral("não existe")));
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("none.db"))));
    // A failed connection answers every later statement with its message.
    Dataset later(QStringLiteral("L"), &missing);
    later.addSql(QStringLiteral("select 1"));
    QVERIFY(errorOf([&] { later.open(); }).contains(QStringLiteral("não existe")));
}

void DatasetTest::typedParameters_data()
{
    // The type travels as an int and is turned back into a FieldType by the test body.
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("fits");

    // The rows stand on both sides of the limits: 32767 fits a SmallInt and 32768 does not. As a
    // parameter a Word is a byte, 0 to 255, which is narrower than what a Word field accepts when
    // read.
    QTest::newRow("smallint at its top") << int(FieldType::SmallInt) << qint64(32767) << true;
    QTest::newRow("smallint at its bottom") << int(FieldType::SmallInt) << qint64(-32768) << true;
    QTest::newRow("smallint past its top") << int(FieldType::SmallInt) << qint64(32768) << false;
    QTest::newRow("smallint below its bottom") << int(FieldType::SmallInt) << qint64(-32769) << false;
    QTest::newRow("byte 0") << int(FieldType::Word) << qint64(0) << true;
    QTest::newRow("byte 255") << int(FieldType::Word) << qint64(255) << true;
    QTest::newRow("byte 256") << int(FieldType::Word) << qint64(256) << false;
    QTest::newRow("byte -1") << int(FieldType::Word) << qint64(-1) << false;
    QTest::newRow("integer past 32 bits") << int(FieldType::Integer) << qint64(2147483648) << false;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int literal, and the minus
    // sign is not part of the literal.
    QTest::newRow("integer at its bottom") << int(FieldType::Integer) << qint64(-2147483647 - 1) << true;
}

// A value travels as its declared type and comes back as sent; one outside the type is
// refused before the statement runs, and the dataset stays closed.
void DatasetTest::typedParameters()
{
    QFETCH(int, type);
    QFETCH(qint64, value);
    QFETCH(bool, fits);

    Dataset ds(QStringLiteral("Q"), &connection_);
    // The type is declared before the statement exists and under another case, v against :V; it
    // must still apply once the text brings the parameter in.
    ds.declareParam(QStringLiteral("v"), FieldType(type));
    ds.setSql({QStringLiteral("select :V as V")});
    ds.setParam(QStringLiteral("V"), value);
    if (!fits) {
        // Setting the value is accepted; the refusal comes from open, with the offending number
        // quoted in the message.
        QCOMPARE(errorOf([&] { ds.open(); }), QStringLiteral("'%1' is not a valid integer value").arg(value));
        QVERIFY(!ds.isOpen());
        return;
    }
    ds.open();
    QCOMPARE(ds.text(0, 0), QString::number(value));
}

// A value read into a declared field: texts exactly as stored (invalid UTF-8 made valid),
// integers exact or refused with the field's conversion error.
void DatasetTest::hostileCells_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");  // the cell's text, or the error of opening
    const int text = int(FieldType::String);
    const int integer = int(FieldType::Integer);
    const QString feffA = QChar(0xFEFF) + QStringLiteral("A");
    // The bytes EF BB BF are U+FEFF in UTF-8. Decoders often drop it at the start of a text as a
    // byte order mark; here it is data and must stay.
    QTest::newRow("leading U+FEFF") << "CAST(x'EFBBBF41' AS TEXT)" << text << 0 << feffA;
    QTest::newRow("two U+FEFF") << "CAST(x'EFBBBFEFBBBF' AS TEXT)" << text << 0 << QString(2, QChar(0xFEFF));
    // With a size of 3, U+FEFF, A and B use up the room, so C and D are cut.
    QTest::newRow("U+FEFF counts in the size")
        << "CAST(x'EFBBBF41424344' AS TEXT)" << text << 3 << feffA + QStringLiteral("B");
    // FF never occurs in UTF-8 and C3 lacks its second byte; both become U+FFFD while the letters
    // around them stay.
    QTest::newRow("invalid UTF-8") << "CAST(x'41FF42C3' AS TEXT)" << text << 0 << QStringLiteral("A\uFFFDB\uFFFD");
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids, and its three bytes give
    // three replacement characters.
    QTest::newRow("surrogate in UTF-8") << "CAST(x'41EDA080' AS TEXT)" << text << 0 << QStringLiteral("A\uFFFD\uFFFD\uFFFD");
    // After U+FEFF a text ending in a cut-off sequence keeps its end as U+FFFD, as without it.
    QTest::newRow("U+FEFF, cut-off four-byte lead")
        << "CAST(x'EFBBBFF4' AS TEXT)" << text << 0 << QStringLiteral("\uFEFF\uFFFD");
    QTest::newRow("U+FEFF, letter, cut-off two-byte lead")
        << "CAST(x'EFBBBF41C3' AS TEXT)" << text << 0 << QStringLiteral("\uFEFFA\uFFFD");
    QTest::newRow("two U+FEFF, cut-off three-byte lead")
        << "CAST(x'EFBBBFEFBBBFE2' AS TEXT)" << text << 0 << QStringLiteral("\uFEFF\uFEFF\uFFFD");
    QTest::newRow("cut-off lead without U+FEFF") << "CAST(x'41F4' AS TEXT)" << text << 0 << QStringLiteral("A\uFFFD");
    // The length is passed explicitly, since a plain C string would end at the first NUL and the
    // expected text would lose three of its four characters.
    QTest::newRow("embedded NUL") << "CAST(x'41004200' AS TEXT)" << text << 0 << QString::fromUtf8("A\0B\0", 4);
    QTest::newRow("blob in a text field") << "x'00FF10'" << text << 0 << QString::fromUtf16(u"\0\uFFFD\x10", 3);
    QTest::newRow("integer in a text field") << "42" << text << 10 << "42";
    QTest::newRow("real in a text field") << "2.5" << text << 10 << "2.5";
    QTest::newRow("integer") << "-2147483648" << integer << 0 << "-2147483648";
    // Spaces around the digits are ignored, and a fraction is accepted when it is zero, whether
    // the cell is a real or a text.
    QTest::newRow("integer text") << "' 7 '" << integer << 0 << "7";
    QTest::newRow("whole real") << "12.0" << integer << 0 << "12";
    QTest::newRow("whole text with fraction") << "'12.00'" << integer << 0 << "12";
    // The limit is that of the field, not of the cell: this is one more than the largest 32-bit
    // integer, though SQLite stores it without trouble.
    QTest::newRow("int past 32 bits") << "2147483648" << integer << 0 << "'2147483648' is not a valid integer value";
    // The message quotes the cell as text, so 1e300 appears as 1e+300.
    QTest::newRow("huge real") << "1e300" << integer << 0 << "'1e+300' is not a valid integer value";
    QTest::newRow("fraction") << "3.5" << integer << 0 << "'3.5' is not a valid integer value";
    // The value exceeds even 64 bits and must be refused, not wrapped or clamped; the next row is
    // the largest one that fits.
    QTest::newRow("text past 64 bits") << "'99999999999999999999'" << int(FieldType::LargeInt) << 0
                                       << "'99999999999999999999' is not a valid integer value";
    QTest::newRow("largest 64-bit") << "'9223372036854775807'" << int(FieldType::LargeInt) << 0 << "9223372036854775807";
    QTest::newRow("not a number") << "'abc'" << integer << 0 << "'abc' is not a valid integer value";
    QTest::newRow("number then text") << "'12abc'" << integer << 0 << "'12abc' is not a valid integer value";
    QTest::newRow("empty text") << "''" << integer << 0 << "'' is not a valid integer value";
    QTest::newRow("two signs") << "'+-5'" << integer << 0 << "'+-5' is not a valid integer value";
    QTest::newRow("blob in an integer field")
        << "x'FF'" << integer << 0 << QStringLiteral("'\uFFFD' is not a valid integer value");
    QTest::newRow("small integer out of range")
        << "-40000" << int(FieldType::SmallInt) << 0 << "'-40000' is not a valid integer value";
    QTest::newRow("byte below zero") << "-1" << int(FieldType::Word) << 0 << "'-1' is not a valid integer value";
    // Reading a Word field takes the full unsigned 16 bits, so 65535 passes here though 256 is
    // refused as a parameter.
    QTest::newRow("byte as 16 bits") << "65535" << int(FieldType::Word) << 0 << "65535";
}

void DatasetTest::hostileCells()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, expected);
    // A server column of a text or integer type cannot hold a blob: it reaches us as its type.
    if (onTdsBackend() && expression.startsWith(QStringLiteral("x'")))
        QSKIP("a blob in a typed column exists only in SQLite");
    Dataset ds(QStringLiteral("H"), &connection_);
    ds.declareFields({{QStringLiteral("V"), FieldType(type), size}});
    ds.addSql(QStringLiteral("select ") + expression + QStringLiteral(" as V"));
    const QString error = errorOf([&] { ds.open(); });
    // The ending of the expected text decides the branch: a refusal must match word for word and
    // leave the dataset closed.
    if (expected.endsWith(QStringLiteral("valid integer value"))) {
        QCOMPARE(error, expected);
        QVERIFY(!ds.isOpen());
        return;
    }
    // errorOf returns this marker when nothing was thrown, so an unexpected error shows its
    // message in the failure.
    QCOMPARE(error, QStringLiteral("<no error>"));
    QCOMPARE(ds.field(0).asString(), expected);
    // The bytes the writers read are the valid UTF-8 of the same text.
    const std::string_view bytes = ds.utf8(0, 0);
    // Built from pointer and length, because the view may contain NULs and need not end in one.
    QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), expected.toUtf8());
}

// 4,160 texts of 1 MiB: past 4 GiB the 32-bit cell offsets cannot reach, so opening is refused
// instead of reading back wrong texts from row 4,096 on. Takes about 4.2 GB of memory and 8 s:
// run by hand with VELUNDA_BIG_TESTS=1.
void DatasetTest::resultPast4GiB()
{
    // The variable counts as soon as it is set, whatever its value.
    if (!qEnvironmentVariableIsSet("VELUNDA_BIG_TESTS"))
        QSKIP("needs about 4.2 GB of memory; set VELUNDA_BIG_TESTS=1 to run it");
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection_);
    // Counting from 0 to 4159 gives the 4,160 rows. The hex of 524,284 zero bytes is 1,048,568
    // characters, and the 8 digits of the row number bring it to exactly 1 MiB, so 4,096 rows
    // already fill 4 GiB.
    ds.addSql(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 4159)"));
    ds.addSql(QStringLiteral("select printf('%08d', i) || hex(zeroblob(524284)) as T from n"));
    QCOMPARE(errorOf([&] { ds.open(); }),
             QStringLiteral("ADOQryHorarios: o resultado da consulta passa de 4 GiB de texto e não pode ser carregado. "
                            "Restrinja os filtros e consulte de novo."));
    QVERIFY(!ds.isOpen());
}

// Style 8 yields the time as hh:mm:ss. SQLite has no Convert of its own, so on that back end these
// rows test what the connection offers in its place.
void DatasetTest::convertStyle8_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date and time") << "Convert(varchar(8), '1899-12-30 07:30:00', 8)"
                                   << "07:30:00";
    // The hour comes back padded to two digits.
    QTest::newRow("time only") << "Convert(varchar(8), '7:05:09', 8)"
                               << "07:05:09";
    // The fraction is dropped, not rounded: 59.997 seconds stay 59 and do not carry into the next
    // minute.
    QTest::newRow("ISO with T and fraction") << "Convert(varchar(8), '2024-03-01T19:00:59.997', 8)"
                                             << "19:00:59";
    QTest::newRow("no seconds") << "Convert(varchar(8), '1899-12-30 13:45', 8)"
                                << "13:45:00";
    // A number is read as a Julian day, the form SQLite's own date functions return.
    QTest::newRow("julian day") << "Convert(varchar(8), julianday('2000-01-01 22:10:00'), 8)"
                                << "22:10:00";
    QTest::newRow("cut to length") << "Convert(varchar(5), '1899-12-30 07:30:00', 8)"
                                   << "07:30";
    // A null field and an empty text both read as an empty string, so coalesce makes the null
    // visible.
    QTest::newRow("null") << "coalesce(Convert(varchar(8), NULL, 8), 'null')"
                          << "null";
    // With a style other than 8 the text is not parsed as a time but merely cut to the varchar
    // length.
    QTest::newRow("other style keeps text") << "Convert(varchar(3), 'abcdef', 0)"
                                            << "abc";
}

void DatasetTest::convertStyle8()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Dataset ds(QStringLiteral("C"), &connection_);
    ds.addSql(QStringLiteral("select ") + expression + QStringLiteral(" as V"));
    ds.open();
    QCOMPARE(ds.field(0).asString(), expected);
}

// Enough rows for the cell table and the text arena to grow many times over: every cell
// reads back, nulls and empty texts included, and again after a reopen.
void DatasetTest::manyRows()
{
    Dataset ds(QStringLiteral("Q"), &connection_);
    // The name has 28 characters, so I % 29 runs through the lengths from 0 to all of it. Row 29
    // has an empty text and row 7 a null, which must stay distinct.
    ds.setSql({QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 59999)"),
               QStringLiteral("SELECT I, CASE WHEN I % 7 = 0 THEN NULL ELSE substr('Conceição Aparecida da Silva', 1,"
                              " I % 29) END AS NAME FROM N")});
    // The second pass reopens the same dataset, so leftovers of the first result would show as
    // wrong cells.
    for (int pass = 0; pass < 2; ++pass) {
        ds.open();
        QCOMPARE(ds.recordCount(), 60000);
        for (int r = 0; r < 60000; ++r) {
            QCOMPARE(ds.utf8(r, 0), std::string_view(std::to_string(r)));
            QCOMPARE(ds.isNull(r, 1), r % 7 == 0);
            // Nulls were settled by the check above; here substr and left both count characters,
            // so the ç and ã do not shift the cut.
            if (r % 7 != 0)
                QCOMPARE(ds.text(r, 1), QStringLiteral("Conceição Aparecida da Silva").left(r % 29));
        }
        ds.close();
    }
}

// Runs the slots under a core application, without a window system.
QTEST_GUILESS_MAIN(DatasetTest)
#include "tst_dataset.moc"
