/*
 * Checks what a Dataset shows when the driver behind it answers from a script. A test builds a
 * FakeOdbcScript, sets its encoded text as the dataset's SQL, opens the dataset and compares
 * values, field properties or the error text. The cases come from the _data slot paired with each
 * test by name, and its QFETCH names must match the columns added there. The tests share one
 * connection, opened by initTestCase before any of them runs.
 */
#include "Connection.h"
#include "Dataset.h"
#include "FakeOdbcScript.h"
#include "TestSupport.h"

#include <QtTest>
#include <sqlext.h>

using namespace Qt::StringLiterals;

// The ODBC cursor through unixODBC and a fake driver that answers what a driver may: decimal texts
// past their precision, column names and messages in UTF-16 as they are, texts in pieces.

namespace {

// toString() makes a copy, so the result outlives the local text the view points into.
QString statementOf(const FakeOdbcScript& script)
{
    const std::u16string text = fakeOdbcStatement(script);
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

// The size is passed along and the units are copied one by one, so a lone surrogate reaches the
// script as it is.
std::u16string unitsOf(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

}  // namespace

class OdbcCursorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void decimalKeys_data();
    void decimalKeys();
    void textsInPieces_data();
    void textsInPieces();
    void columnNames_data();
    void columnNames();
    void driverMessages_data();
    void driverMessages();

private:
    // Opens a dataset on the script; the error of opening, or "<no error>".
    static QString open(Dataset& ds, const FakeOdbcScript& script);

    // Every dataset is a local of its test and points to this connection, so it is gone before the
    // connection is.
    Connection connection_;
};

void OdbcCursorTest::initTestCase()
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    connection_.open(u"Provider=MSDASQL;Driver="_s + QStringLiteral(VELUNDA_FAKE_ODBC_DRIVER));
}

QString OdbcCursorTest::open(Dataset& ds, const FakeOdbcScript& script)
{
    ds.setSql({statementOf(script)});
    return errorOf([&] { ds.open(); });
}

void OdbcCursorTest::decimalKeys_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QByteArray>("decimal");  // the driver's text
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");  // the rows' texts, or the error of opening

    // In these cases a scale of 0 with a precision up to 18 is expected as LargeInt; precision 19
    // or a scale of 2 is expected as Float with the driver's text kept.
    const int large = int(FieldType::LargeInt);
    const auto refused = [](const char* text) { return u"'%1' is not a valid integer value"_s.arg(QLatin1String(text)); };
    // Twenty digits in a column declared with 18: the value lies above 9223372036854775807, the
    // largest signed 64-bit integer, so it must be refused and not wrapped or clamped.
    QTest::newRow("past 64 bits") << 18 << 0 << QByteArray("12345678901234567890") << large
                                  << refused("12345678901234567890");
    QTest::newRow("empty text") << 18 << 0 << QByteArray("") << large << refused("");
    // The four rows from here stand on both sides of the two limits: 9223372036854775807 and
    // -9223372036854775808 are read, and one step further out is refused.
    QTest::newRow("largest") << 18 << 0 << QByteArray("9223372036854775807") << large << "42|9223372036854775807";
    QTest::newRow("one past the largest") << 18 << 0 << QByteArray("9223372036854775808") << large
                                          << refused("9223372036854775808");
    QTest::newRow("smallest") << 18 << 0 << QByteArray("-9223372036854775808") << large << "42|-9223372036854775808";
    QTest::newRow("one below the smallest")
        << 18 << 0 << QByteArray("-9223372036854775809") << large << refused("-9223372036854775809");
    QTest::newRow("sign alone") << 18 << 0 << QByteArray("-") << large << refused("-");
    // The key is read as a number, so the zeros are gone from its text.
    QTest::newRow("leading zeros") << 10 << 0 << QByteArray("007") << large << "42|7";
    // The declared precision does not limit the value: two digits in a column of one still read as
    // 42.
    QTest::newRow("precision 1") << 1 << 0 << QByteArray("42") << large << "42|42";
    // The same digits refused above are kept here. A double holds about 17 significant digits, so
    // getting all 20 back shows that the text did not pass through one.
    QTest::newRow("precision 19: text") << 19 << 0 << QByteArray("12345678901234567890") << int(FieldType::Float)
                                        << "42|12345678901234567890";
    QTest::newRow("scale 2: text") << 18 << 2 << QByteArray("12.50") << int(FieldType::Float) << "42|12.50";
    // An empty text is accepted in this kind of field, while the integer key above refuses it; the
    // expected text ends right after the separator.
    QTest::newRow("scale 2, empty: text") << 18 << 2 << QByteArray("") << int(FieldType::Float) << "42|";
}

// A key after a row holding 42: read exactly, or refused with the field's conversion error,
// never the row before's value.
void OdbcCursorTest::decimalKeys()
{
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QByteArray, decimal);
    QFETCH(int, type);
    QFETCH(QString, expected);
    // Both exact SQL types must behave alike, so every case runs once for each.
    for (const std::int16_t sqlType : {SQL_NUMERIC, SQL_DECIMAL}) {
        FakeOdbcScript script;
        script.columns = {{u"K", sqlType, std::uint32_t(precision), std::int16_t(scale)}};
        // The first row is there to be left behind: a failed conversion that kept the old value
        // would show 42 again in the second.
        script.rows = {{std::string("42")}, {decimal.toStdString()}};
        Dataset ds(u"ADOChaves"_s, &connection_);
        ds.setSql({statementOf(script)});
        QCOMPARE(firstColumnOrError(ds), expected);
        // A refused key leaves the dataset closed, and then only the error text is compared.
        if (ds.isOpen())
            QCOMPARE(int(ds.field(0).dataType()), type);
    }
}

void OdbcCursorTest::textsInPieces_data()
{
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("noTotal");
    QTest::addColumn<int>("length");

    // Each text is read with and without its remaining length told, as the cursor must find the
    // end in both ways.
    for (const bool noTotal : {false, true}) {
        const char* told = noTotal ? "SQL_NO_TOTAL" : "lengths told";
        // A size of 0 stands for a column with no declared limit, so the whole text is expected.
        QTest::addRow("long varchar, %s", told) << int(SQL_LONGVARCHAR) << 0 << noTotal << 100000;
        QTest::addRow("long nvarchar, %s", told) << int(SQL_WLONGVARCHAR) << 0 << noTotal << 255;
        QTest::addRow("long varchar, buffer to the byte, %s", told) << int(SQL_LONGVARCHAR) << 0 << noTotal << 256;
        QTest::addRow("varchar(8000) whole, %s", told) << int(SQL_VARCHAR) << 8000 << noTotal << 32001;
        QTest::addRow("varchar(10) cut, %s", told) << int(SQL_VARCHAR) << 10 << noTotal << 200;
    }
}

// Texts longer than the room the cursor first gives: read whole whether or not the driver
// tells their length, then cut to the field's size.
void OdbcCursorTest::textsInPieces()
{
    QFETCH(int, sqlType);
    QFETCH(int, size);
    QFETCH(bool, noTotal);
    QFETCH(int, length);
    std::string text;
    // The length counts steps, not bytes. Four steps add "abc" three times and one two-byte
    // letter, 11 bytes for 10 letters: 200 steps give 550 bytes and 500 letters.
    for (int i = 0; i < length; ++i)
        text += i % 4 == 3 ? "\xC3\xA7" : "abc";  // a two-byte letter after three ASCII
    FakeOdbcScript script;
    script.columns = {{u"T", std::int16_t(sqlType), std::uint32_t(size), 0, noTotal}};
    // NULL and the empty text follow the long one, to show that they stay distinct and that
    // nothing of the long text is left in them.
    script.rows = {{text}, {std::nullopt}, {std::string()}};
    Dataset ds(u"ADOTextos"_s, &connection_);
    QCOMPARE(open(ds, script), u"<no error>"_s);
    const QString whole = QString::fromStdString(text);
    // The cut counts letters, not bytes: with size 10 the nine ASCII letters and the two-byte one
    // after them remain, 11 bytes in UTF-8.
    QCOMPARE(ds.text(0, 0), size > 0 ? whole.left(size) : whole);
    QVERIFY(ds.isNull(1, 0));
    QVERIFY(!ds.isNull(2, 0));
    QCOMPARE(ds.text(2, 0), QString());
}

void OdbcCursorTest::columnNames_data()
{
    QTest::addColumn<QString>("name");
    // U+FEFF is the byte order mark, which a UTF-16 decoder may drop from the start of a text.
    // U+FFFE in the next row is the mark with its bytes swapped, which may make a decoder swap all
    // that follows.
    QTest::newRow("leading U+FEFF") << u"\uFEFFCOD"_s;
    QTest::newRow("leading U+FFFE") << u"\uFFFEAB"_s;
    QTest::newRow("U+FEFF alone") << u"\uFEFF"_s;
    QTest::newRow("U+FEFF inside") << u"A\uFEFFB"_s;
    // Built from a QChar, since half of a surrogate pair cannot be written as a character in a
    // literal.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"X"_s;
    QTest::newRow("beyond the BMP") << u"NOME_😀"_s;
    QTest::newRow("empty") << QString();
    // 301 units, the last one different from the rest, so a name cut short or losing its end does
    // not compare equal.
    QTest::newRow("past the first buffer") << QString(300, u'N') + u"\uFEFF"_s;
}

// Column names exactly as the driver hands them out: no byte order mark taken from them.
void OdbcCursorTest::columnNames()
{
    QFETCH(QString, name);
    FakeOdbcScript script;
    script.columns = {{unitsOf(name), SQL_INTEGER}};
    script.rows = {{std::string("1")}};
    Dataset ds(u"ADONomes"_s, &connection_);
    QCOMPARE(open(ds, script), u"<no error>"_s);
    QCOMPARE(ds.field(0).fieldName(), name);
    QCOMPARE(ds.text(0, 0), u"1"_s);
}

void OdbcCursorTest::driverMessages_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    for (const auto failure : {FakeOdbcScript::Failure::AtExecute, FakeOdbcScript::Failure::AtFetch}) {
        const char* at = failure == FakeOdbcScript::Failure::AtExecute ? "statement" : "fetch";
        const int f = int(failure);
        QTest::addRow("%s: leading U+FEFF", at) << f << u"\uFEFFErro"_s << u"\uFEFFErro"_s;
        QTest::addRow("%s: leading U+FFFE", at) << f << u"\uFFFEAB"_s << u"\uFFFEAB"_s;
        // Only the outer blanks and the line break go; the blank inside the message stays.
        QTest::addRow("%s: blanks around", at) << f << u"  [x] falhou \n"_s << u"[x] falhou"_s;
        QTest::addRow("%s: lone surrogate", at) << f << QString(QChar(0xDC00)) << QString(QChar(0xDC00));
        // With no text from the driver the cursor's own message is expected, and it differs
        // between executing and fetching.
        QTest::addRow("%s: empty", at) << f << QString()
                                       << (failure == FakeOdbcScript::Failure::AtExecute
                                               ? u"ODBC: a instrução falhou"_s
                                               : u"ODBC: não foi possível buscar uma linha"_s);
    }
}

// The driver's message is the error's text, exactly, blanks around it trimmed.
void OdbcCursorTest::driverMessages()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    FakeOdbcScript script;
    script.columns = {{u"V", SQL_INTEGER}};
    script.rows = {{std::string("1")}, {std::string("2")}};
    script.failure = FakeOdbcScript::Failure(failure);
    // Rows count from 0, so with AtFetch the first row arrives and the second fails. With
    // AtExecute the driver does not look at this number.
    script.failingRow = 1;
    script.message = unitsOf(message);
    Dataset ds(u"ADOFalha"_s, &connection_);
    QCOMPARE(open(ds, script), shown);
    // A failure after one good row must not leave a dataset open with part of its rows.
    QVERIFY(!ds.isOpen());
}

// Makes a main() with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(OdbcCursorTest)
#include "tst_odbc_cursor.moc"
