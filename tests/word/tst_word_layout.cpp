/*
 * Checks WordTableLayout::plan from the outside, through the orientation, font size, column
 * widths, rows per table and page count it returns. The tests build a page with a4(), fill a table
 * with repeated() where one row will do, and compare the resulting plan with widths and counts
 * worked out here. Nothing is shared between tests except the font name, so they can run in any
 * order. Widths are real font metrics, which is why a GUI application has to exist while the tests
 * run.
 */
#include "WordTableLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

#include <numeric>

namespace {

// A4 with 2 cm margins; Writer's default cell distances (0.1 cm a side) and rows.
WordPage a4()
{
    // Points per centimetre, about 28.35. The page comes to 595.3 points wide, and its text to 17
    // cm, or 481.9 points.
    const double cm = 72 / 2.54;
    WordPage page;
    page.width = 21 * cm;
    page.height = 29.7 * cm;
    // Both sides together, 2 cm each, so taking it off the width once leaves the text width.
    page.horizontalMargins = 4 * cm;
    page.verticalMargins = 4 * cm;
    page.firstPageTaken = 30;
    page.cellPadding = 0.2 * cm;
    page.rowPadding = 0.1 * cm;
    return page;
}

double sum(const std::vector<double>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// A count of 0 gives a table with no rows. The count must not be negative, since the cast to
// size_t would turn it into a huge size.
std::vector<QStringList> repeated(const QStringList& row, int count)
{
    return std::vector<QStringList>(size_t(count), row);
}

const QString kFont = QStringLiteral("Liberation Serif");

}  // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class WordLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void orientationAndFont_data();
    void orientationAndFont();
    void widthsFollowTheTexts();
    void tables_data();
    void tables();
    void wrappedRowsTakeMoreRoom();
};

void WordLayoutTest::orientationAndFont_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("points");
    QTest::newRow("two short columns") << QStringList{QStringLiteral("ID"), QStringLiteral("NOME")}
                                       << QStringList{QStringLiteral("1"), QStringLiteral("Zé")} << false << 12.0;
    // Long texts wrap at their blanks in portrait: every word still fits.
    QTest::newRow("a long text of short words")
        << QStringList{QStringLiteral("NOME_PESSOA"), QStringLiteral("DESC_DISCIPLINA")}
        << QStringList{QStringLiteral("Renata Carolina Guimarães de Andrade"),
                       QStringLiteral("Projeto Integrador: Desenvolvimento de Sistemas para a Comunidade com Práticas "
                                      "de Extensão, Empreendedorismo e Inovação Tecnológica - Módulo Final")}
        << false << 12.0;
    // The same list serves as header and row, so the cells are no wider than the bold titles and
    // the header decides the result.
    const QStringList every{QStringLiteral("NOME_PESSOA"), QStringLiteral("MATR_SIAPE"),      QStringLiteral("ANO_LET"),
                            QStringLiteral("PERIODO_LET"), QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("DIA_SEM"),
                            QStringLiteral("HORA_INICIO"), QStringLiteral("HORA_FINAL"),      QStringLiteral("SIGLA_TURMA"),
                            QStringLiteral("COD_TURNO"),   QStringLiteral("SIGLA_SALA")};
    // The header's words alone are wider than portrait and than landscape at 12 pt.
    QTest::newRow("every timetable field") << every << every << true << 9.0;
    // Forty letters without a blank cannot wrap at a word, and twelve such columns exceed the text
    // width even at 8 points. The plan is expected to stop at that size, and its widths must still
    // add up to the text width, so columns become narrower than their word.
    QTest::newRow("words no page holds") << QStringList(12, QString(40, u'M')) << QStringList(12, QStringLiteral("x"))
                                         << true << 8.0;
}

void WordLayoutTest::orientationAndFont()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, row);
    QFETCH(bool, landscape);
    QFETCH(double, points);
    const WordPage page = a4();
    // 12 is the size to start from, and the expected 9 and 8 are reductions of it. The limit of
    // 500 is far above the three rows, so a single table is expected.
    const WordTableLayout layout = WordTableLayout::plan(header, repeated(row, 3), kFont, 12, page, 500);
    QCOMPARE(layout.landscape, landscape);
    QCOMPARE(layout.fontPoints, points);
    QCOMPARE(layout.columnWidths.size(), size_t(header.size()));
    // Landscape turns the sheet, so the page's height becomes its width: 25.7 cm of text, or 728.5
    // points, against 481.9 in portrait.
    const double textWidth = (landscape ? page.height : page.width) - page.horizontalMargins;
    QVERIFY(qAbs(sum(layout.columnWidths) - textWidth) < 0.01);
    // The count is of data rows alone; the header is not included.
    QCOMPARE(layout.tableRows, std::vector<int>{3});
}

// Where everything fits on one line, widths follow the widest text of each column; where
// not, the long text's column takes the room, the others keep their widest word.
void WordLayoutTest::widthsFollowTheTexts()
{
    const WordPage page = a4();
    const WordTableLayout narrow = WordTableLayout::plan({QStringLiteral("A"), QStringLiteral("B")},
                                                         {{QStringLiteral("x"), QStringLiteral("um texto mais largo")}},
                                                         kFont, 12, page, 500);
    QVERIFY(narrow.columnWidths[1] > 4 * narrow.columnWidths[0]);

    const QString longText = QStringLiteral("palavra ").repeated(40).trimmed();
    const WordTableLayout wide = WordTableLayout::plan({QStringLiteral("SALA"), QStringLiteral("TEXTO")},
                                                       {{QStringLiteral("B-12"), longText}}, kFont, 12, page, 500);
    // Works out the expected width independently. The title is measured in bold at 1000 pixels,
    // where rounding matters little, and scaled to 12 points. An advance of 2500, for example,
    // would give 30 points plus 5.67 of padding.
    QFont bold(kFont);
    bold.setPixelSize(1000);
    bold.setBold(true);
    const double sala = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("SALA")) * 12 / 1000 + page.cellPadding;
    QVERIFY2(qAbs(wide.columnWidths[0] - sala) < 0.5, qPrintable(QString::number(wide.columnWidths[0])));
}

void WordLayoutTest::tables_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("singleTableRows");
    QTest::addColumn<bool>("oneTable");
    // Even without rows one table is expected, holding 0 of them, so that the header has a place.
    QTest::newRow("no rows") << 0 << 500 << true;
    QTest::newRow("up to the single table's size") << 500 << 500 << true;
    QTest::newRow("beyond") << 501 << 500 << false;
    QTest::newRow("10,000 rows") << 10000 << 500 << false;
}

// Beyond the single table's size, tables of whole pages of about 100 rows hold every row once.
void WordLayoutTest::tables()
{
    QFETCH(int, rows);
    QFETCH(int, singleTableRows);
    QFETCH(bool, oneTable);
    const WordTableLayout layout = WordTableLayout::plan({QStringLiteral("ID"), QStringLiteral("NOME")},
                                                         repeated({QStringLiteral("1"), QStringLiteral("Zé")}, rows), kFont,
                                                         12, a4(), singleTableRows);
    QCOMPARE(std::accumulate(layout.tableRows.begin(), layout.tableRows.end(), 0), rows);
    if (oneTable) {
        QCOMPARE(layout.tableRows.size(), size_t(1));
        return;
    }
    // Integer division: 501 rows give 4, so at least 5 tables are required, and 10,000 give 99, so
    // at least 100. This also makes index 1 below valid.
    QVERIFY(layout.tableRows.size() > size_t(rows / 101));
    // A page of rows of one line holds between 40 and 60 of them at 12 pt; the tables are of
    // whole pages, the first, under the title, shorter.
    const double perPage = double(rows) / layout.pages;
    QVERIFY2(perPage > 40 && perPage < 60, qPrintable(QString::number(perPage)));
    // Skips the first table, which shares its page with the title, and the last, which holds the
    // remainder. Writing t + 1 < size() avoids subtracting from an unsigned size.
    for (size_t t = 1; t + 1 < layout.tableRows.size(); ++t) {
        QVERIFY2(layout.tableRows[t] <= 100, qPrintable(QString::number(layout.tableRows[t])));
        QCOMPARE(layout.tableRows[t], layout.tableRows[1]);
    }
    QVERIFY(layout.tableRows.front() < layout.tableRows[1]);
}

void WordLayoutTest::wrappedRowsTakeMoreRoom()
{
    const QStringList header{QStringLiteral("ID"), QStringLiteral("TEXTO")};
    const WordTableLayout oneLine = WordTableLayout::plan(
        header, repeated({QStringLiteral("1"), QStringLiteral("curto")}, 2000), kFont, 12, a4(), 0);
    // Twenty-five words make a text of 199 characters, which has to wrap in its column, while the
    // row count stays the same as above.
    const WordTableLayout threeLines = WordTableLayout::plan(
        header, repeated({QStringLiteral("1"), QStringLiteral("palavra ").repeated(25).trimmed()}, 2000), kFont, 12, a4(),
        0);
    // The factor is 2.5 and not 3 because padding added once a row does not grow with its lines,
    // so a row of three lines is less than three times as high.
    QVERIFY2(threeLines.pages > 2.5 * oneLine.pages,
             qPrintable(QStringLiteral("%1 %2").arg(threeLines.pages).arg(oneLine.pages)));
}

// QFontMetricsF needs a GUI application object, which this macro creates before the slots run. The
// guiless variant would not do.
QTEST_MAIN(WordLayoutTest)
#include "tst_word_layout.moc"
