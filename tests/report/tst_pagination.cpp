/*
 * Checks the page arithmetic with tables of numbers: how many detail lines fit on a page, and
 * which rows land on which page. Each data function fills the table that the test of the same name
 * reads row by row. Plain integers go in and out, so no report, database or window is needed.
 */
#include "Pagination.h"

#include <QtTest>

Q_DECLARE_METATYPE(PageRows)

class PaginationTest : public QObject {
    Q_OBJECT

private slots:
    void linesPerPage_data();
    void linesPerPage();
    void pages_data();
    void pages();
};

void PaginationTest::linesPerPage_data()
{
    QTest::addColumn<int>("printable");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("footer");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("lines");
    // The attendance sheet: 158142 between header and footer holds 18 lines of 8467, not 19.
    QTest::newRow("attendance sheet") << 210000 - 2 * 6350 << 32279 << 6879 << 8467 << 18;
    // 100 - 10 - 10 leaves 80, exactly 4 lines of 20.
    QTest::newRow("exactly full") << 100 << 10 << 10 << 20 << 4;
    // 79 / 20 is rounded down: a line that does not fit whole goes to the next page.
    QTest::newRow("one short of another line") << 99 << 10 << 10 << 20 << 3;
    // 20 / 30 would give no line at all; at least one is expected, so that paging moves on.
    QTest::newRow("band taller than the space") << 100 << 40 << 40 << 30 << 1;
    QTest::newRow("band of no height") << 100 << 10 << 10 << 0 << 1;
}

void PaginationTest::linesPerPage()
{
    QFETCH(int, printable);
    QFETCH(int, header);
    QFETCH(int, footer);
    QFETCH(int, detail);
    QFETCH(int, lines);
    QCOMPARE(Pagination::linesPerPage(printable, header, footer, detail), lines);
}

void PaginationTest::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<PageRows>("onPage");
    // Page 0 exists even without rows and holds none.
    QTest::newRow("no rows: one blank page") << 0 << 1 << 0 << PageRows{0, 0};
    QTest::newRow("one row") << 1 << 1 << 0 << PageRows{0, 1};
    QTest::newRow("a full page") << 18 << 1 << 0 << PageRows{0, 18};
    QTest::newRow("19 rows, first page") << 19 << 2 << 0 << PageRows{0, 18};
    QTest::newRow("19 rows, second page") << 19 << 2 << 1 << PageRows{18, 1};
    QTest::newRow("two full pages") << 36 << 2 << 1 << PageRows{18, 18};
    // 555 full pages take 9990 rows, which leaves 10 for page index 555.
    QTest::newRow("10000 rows, last page") << 10000 << 556 << 555 << PageRows{9990, 10};
    QTest::newRow("10000 rows, a middle page") << 10000 << 556 << 300 << PageRows{5400, 18};
}

void PaginationTest::pages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(PageRows, onPage);
    const Pagination p(rows, 18);
    QCOMPARE(p.pageCount(), pages);
    const PageRows got = p.rows(page);
    QCOMPARE(got.first, onPage.first);
    QCOMPARE(got.count, onPage.count);
}

QTEST_APPLESS_MAIN(PaginationTest)
#include "tst_pagination.moc"
