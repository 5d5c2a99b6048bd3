/*
 * Checks an .xls writer by having xlrd and Gnumeric read back what it wrote, then checks its
 * refusals and a parser of typed numbers. Each data row of the first test is a list of cells:
 * readersAgree feeds it to the writer, looks for overlong records in the resulting stream, wraps
 * the stream in a compound file on disk and compares each reader's cells with lines built from the
 * same list. QtTest pairs a _data slot with its test by name, and QFETCH finds a column by name
 * and type, so these must match.
 */
#include "CompoundFile.h"
#include "Error.h"
#include "TypedNumber.h"
#include "WorkbookReaders.h"
#include "XlsWorkbookWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One cell to write: text unless `number` is set.
struct Put {
    int row;
    int column;
    QString text;
    std::optional<double> number;
    bool bold = false;
};
using Puts = QList<Put>;

Put text(int row, int column, const QString& t, bool bold = false)
{
    return {row, column, t, std::nullopt, bold};
}

Put number(int row, int column, double v)
{
    return {row, column, QString(), v, false};
}

// The lists are compared element by element, so a data row must name its cells in the order the
// readers report them: here row by row, left to right.
QStringList expected(const Puts& puts)
{
    QStringList lines;
    for (const Put& p : puts)
        lines << (p.number ? numberCell(p.row, p.column, *p.number) : textCell(p.row, p.column, p.text, p.bold));
    return lines;
}

// Record bodies longer than the format allows, as "type at offset: size".
QStringList oversizedRecords(const std::string& stream)
{
    QStringList found;
    // Steps from header to header: type and size, two little-endian bytes each, then the body. FC
    // 00 20 20 is type 00fc with 0x2020 = 8,224 bytes, so the next header lies 8,228 bytes on. The
    // casts keep a char above 0x7F from being sign-extended.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const unsigned type = std::uint8_t(stream[at]) | std::uint8_t(stream[at + 1]) << 8;
        const std::size_t size = std::uint8_t(stream[at + 2]) | std::uint8_t(stream[at + 3]) << 8;
        if (size > XlsWorkbookWriter::maxRecordBody)
            found << u"%1 at %2: %3"_s.arg(type, 4, 16, QChar(u'0')).arg(at).arg(size);
        at += 4 + size;
    }
    return found;
}

QString fill(int characters, char16_t c)
{
    return QString(characters, QChar(c));
}

}  // namespace

Q_DECLARE_METATYPE(Puts)

class XlsWriterTest : public QObject {
    Q_OBJECT

private slots:
    void readersAgree_data();
    void readersAgree();
    void refusals();
    void typedNumbers_data();
    void typedNumbers();
};

void XlsWriterTest::readersAgree_data()
{
    QTest::addColumn<Puts>("puts");

    QTest::newRow("empty sheet") << Puts{};
    QTest::newRow("bold header, plain data")
        << Puts{text(0, 0, u"NOME"_s, true), text(0, 1, u"COD"_s, true), text(1, 0, u"Ana"_s), text(1, 1, u"0012"_s)};
    // The packed form (RK) holds a 30-bit signed integer or the top 30 bits of a double, either
    // one optionally divided by 100. 536870911 and -536870912 are the integer limits; 536870912 is
    // past them but, as a power of two, fits the double form. 12.34 fits as 1234 / 100, while
    // 3.14159 needs all 8 bytes.
    QTest::newRow("numbers in every packed form and in full") << Puts{number(0, 0, 42),
                                                                      number(0, 1, -7),
                                                                      number(0, 2, 536870911),
                                                                      number(0, 3, -536870912),
                                                                      number(0, 4, 536870912),
                                                                      number(0, 5, 12.34),
                                                                      number(0, 6, -0.05),
                                                                      number(0, 7, 0.5),
                                                                      number(0, 8, 3.14159),
                                                                      number(0, 9, 1e300),
                                                                      number(0, 10, 9007199254740993.0),
                                                                      number(0, 11, 0.1)};
    QTest::newRow("accents and characters outside Latin-1")
        << Puts{text(0, 0, u"Conceição"_s), text(0, 1, u"ÿ é"_s), text(1, 0, u"Ωmega"_s), text(1, 1, u"sala 😀 3"_s)};
    QTest::newRow("255 characters") << Puts{text(0, 0, fill(254, u'x') + u'Z')};
    QTest::newRow("the longest cell text, Latin-1 and UTF-16")
        << Puts{text(0, 0, fill(32767, u'é')), text(1, 0, fill(32767, u'Ω'))};
    QTest::newRow("CR LF inside a value") << Puts{text(0, 0, u"linha 1\r\nlinha 2"_s), text(0, 1, u"só\n"_s),
                                                  text(0, 2, u"\r"_s)};
    QTest::newRow("a repeated text is one shared string")
        << Puts{text(0, 0, u"B-12"_s), text(1, 0, u"B-12"_s), text(2, 0, u"B-12"_s, true), number(3, 0, 12)};

    // Shared strings past one record of 8,224 bytes: the SST starts with 8 bytes of counts,
    // each string with 3 bytes of length and flags; 8,209 to 8,212 characters leave 4 to 1 bytes.
    Puts latin;
    // The first eight strings take 3 + 1,001 bytes each, so the ninth starts at 8 + 8 * 1,004 =
    // 8,040. The 184 bytes left in the record have room for its header and 181 characters.
    for (int i = 0; i < 20; ++i)
        latin << text(i, 0, fill(1000, char16_t(u'a' + i)) + QString::number(i));
    QTest::newRow("Latin-1 strings split across CONTINUE records") << latin;
    Puts wide;
    // At two bytes a character, four strings of 2,005 bytes end at 8,028. The fifth has room for
    // its header and 193 bytes: 96 characters and an odd byte that cannot hold another.
    for (int i = 0; i < 12; ++i)
        wide << text(i, 0, fill(1000, char16_t(u'Ω' + i)) + QString::number(i));
    QTest::newRow("UTF-16 strings split across CONTINUE records") << wide;
    // 8 + 3 + 2 * 4,105 = 8,221 leaves 3 bytes: enough for the first half of the emoji's surrogate
    // pair, not for both.
    QTest::newRow("a surrogate pair at the end of a record") << Puts{text(0, 0, fill(4105, u'Ω') + u"😀"_s + fill(10, u'Ω'))};
    // The format does not let a string's header be split, so the one byte left here cannot be used
    // for it.
    QTest::newRow("no room for a string's header") << Puts{text(0, 0, fill(8212, u'a')), text(1, 0, u"próximo"_s)};
    QTest::newRow("room for the header alone") << Puts{text(0, 0, fill(8210, u'a')), text(1, 0, u"próximo"_s)};
    QTest::newRow("room for the header and one character") << Puts{text(0, 0, fill(8209, u'a')), text(1, 0, u"próximo"_s)};
    QTest::newRow("room for a UTF-16 header and one byte") << Puts{text(0, 0, fill(8209, u'a')), text(1, 0, u"Ωmega"_s)};
}

void XlsWriterTest::readersAgree()
{
    QFETCH(Puts, puts);
    XlsWorkbookWriter book("Plan1");
    for (const Put& p : puts) {
        const auto style = p.bold ? XlsWorkbookWriter::Style::Bold : XlsWorkbookWriter::Style::Normal;
        if (p.number) {
            book.addNumber(p.row, p.column, *p.number, style);
        } else {
            const QByteArray utf8 = p.text.toUtf8();
            book.addText(p.row, p.column, std::string_view(utf8.constData(), size_t(utf8.size())), style);
        }
    }
    std::string stream;
    book.writeStream([&stream](std::string_view part) { stream += part; });
    // Checked on the stream itself, since two readers agreeing on the cells would not prove that
    // the records keep to the size limit.
    QCOMPARE(oversizedRecords(stream), QStringList());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xls"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    CompoundFile compound("Workbook");
    compound.write(stream);
    const std::string_view bytes = compound.finish();
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    // Both readers run before the first comparison, as the list is built first. The fault is
    // compared ahead of the cells, so a failed reader is reported by its own message.
    for (const ReadWorkbook& read : {readWithXlrd(path), readWithGnumeric(path)}) {
        QCOMPARE(read.fault, QString());
        QCOMPARE(read.sheets, QStringList{u"Plan1"_s});
        QCOMPARE(read.cells, expected(puts));
    }
}

void XlsWriterTest::refusals()
{
    XlsWorkbookWriter book("Plan1");
    const std::string tooLong(32768, 'a');
    try {
        book.addText(6, 2, tooLong);
        QFAIL("a text longer than a cell was taken");
    } catch (const Error& e) {
        // Positions are zero-based but the message names the cell as Excel does: row 6, column 2
        // is C7.
        QCOMPARE(e.text(), QStringLiteral("O texto da célula C7 tem 32.768 caracteres; uma célula do Excel comporta no "
                                          "máximo 32.767."));
    }
    // Rows run from 0 to 65,535 and columns from 0 to 255, so each call is one past a limit.
    QVERIFY_THROWS_EXCEPTION(Error, book.addNumber(65536, 0, 1));
    QVERIFY_THROWS_EXCEPTION(Error, book.addText(0, 256, "x"));
    book.addNumber(65535, 255, 1);  // the last cell of the sheet
}

void XlsWriterTest::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "42" << true << 42.0;
    QTest::newRow("leading zeros") << "0012" << true << 12.0;
    QTest::newRow("negative") << "-7" << true << -7.0;
    QTest::newRow("plus sign") << "+5" << true << 5.0;
    QTest::newRow("fraction") << "2.5" << true << 2.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("blanks around") << " 42 " << true << 42.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "  " << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("trailing letters") << "42a" << false << 0.0;
    QTest::newRow("decimal comma") << "2,5" << false << 0.0;
    // C's strtod would read inf, nan and 0x10 as numbers; here they must be refused, as must
    // 1e400, which is beyond the largest double (about 1.8e308).
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("negative infinity") << "-inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("too large") << "1e400" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
}

void XlsWriterTest::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const QByteArray utf8 = text.toUtf8();
    const std::optional<double> n = typedNumber(std::string_view(utf8.constData(), size_t(utf8.size())));
    // A mismatch returns from the test here, so n is dereferenced below only when it holds a
    // value.
    QCOMPARE(n.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*n, value);
}

QTEST_GUILESS_MAIN(XlsWriterTest)
#include "tst_xls_writer.moc"
