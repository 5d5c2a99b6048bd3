/*
 * Tests a grid that shows a dataset through a data source, without the window it serves. Harness
 * builds the chain from SQLite fixture to dataset, data source and grid, and leaves the dataset
 * closed so that each test decides when to open it. Changes are followed both ways: opening,
 * closing or moving the dataset must show in the grid's model, and clicks and keys in the grid
 * must move the dataset. Tests that click or look at pixels call show() first, as they depend on a
 * laid-out, exposed window.
 */
#include "DataGrid.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DatasetTableModel.h"
#include "SqliteFixture.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace {

// POS runs from 1 to 6 without gaps, so a limit of 2 gives two rows and a limit of 4 gives four.
// Bruno's discipline is NULL for the test of empty cells.
const char* const kTimetable
    = "CREATE TABLE H (POS INTEGER, COD_TURNO VARCHAR(1), NOME_PESSOA VARCHAR(20), DIA_SEM INTEGER,"
      " DESC_DISCIPLINA VARCHAR(30));"
      "INSERT INTO H VALUES (1, 'M', 'Ana', 2, 'Cálculo'), (2, 'V', 'Bruno', 3, NULL), (3, 'N', 'Carla', 4, 'Física'),"
      " (4, 'M', 'Davi', 5, 'Química'), (5, 'V', 'Elis', 6, 'Artes'), (6, 'N', 'Fábio', 7, 'Música');";

// The order of the members matters: each one is built on those above it, and they are destroyed
// from the grid upwards.
struct Harness {
    SqliteFixture fixture{kTimetable};
    Dataset timetable{QStringLiteral("ADOQryHorarios"), &fixture.connection()};
    DataSource source{QStringLiteral("DSHorarios"), &timetable};
    DataGrid grid;

    Harness()
    {
        timetable.setSql({QStringLiteral("select COD_TURNO, NOME_PESSOA, DIA_SEM, DESC_DISCIPLINA from H"),
                          QStringLiteral("where POS <= :ATE order by POS")});
        // Above the highest POS, so all six rows come unless a test lowers it.
        timetable.setParam(QStringLiteral("ATE"), 99);
        // A width of 0 asks the grid to work it out from the field and the title, while 236 is
        // taken as it is. columnsAndWidths() checks both.
        grid.setColumns({{QStringLiteral("COD_TURNO"), QStringLiteral("Turno"), 0},
                         {QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
                         {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0},
                         {QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("Disciplina"), 236}});
        grid.setDataSource(&source);
        grid.resize(700, 300);
    }
    // Detaches the grid while the source and the dataset still exist, since the destructor's body
    // runs before the members are destroyed.
    ~Harness() { grid.setDataSource(nullptr); }

    // Gives false if the window is not exposed in time, so callers wrap it in QVERIFY.
    bool show()
    {
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }
    // The centre of a cell in viewport coordinates, which is why clicks are sent to the viewport
    // and not to the grid.
    QPoint cell(int row, int column) const { return grid.visualRect(grid.model()->index(row, column)).center(); }
};

}  // namespace

class DataGridTest : public QObject {
    Q_OBJECT

private slots:
    void columnsAndWidths();
    void rowsFollowTheDataset();
    void indicatorFollowsCurrentRow();
    void clickingMovesTheDatasetAndSelectsRows();
    void readOnly();
    void look();
};

void DataGridTest::columnsAndWidths()
{
    Harness h;
    h.timetable.open();
    QAbstractItemModel* m = h.grid.model();
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome do Professor"));
    // A width from the field: its display width in average characters, and never narrower than its title.
    const QFontMetrics cells(h.grid.font());
    const QFontMetrics titles(h.grid.horizontalHeader()->font());
    // 1 and 20 are the lengths of the two VARCHAR columns in kTimetable; the integer column has no
    // length there, so its field is asked.
    const int characters[] = {1, 20, h.timetable.fieldByName(QStringLiteral("DIA_SEM")).displayWidth()};
    for (int c = 0; c < 3; ++c) {
        const int width = h.grid.columnWidth(c);
        // The width must exceed both the characters and the title, and lie less than 20 pixels
        // above one of them. With 7 pixels to a character, 20 characters take 140, so 141 to 159
        // passes.
        QVERIFY(characters[c] * cells.averageCharWidth() < width);
        QVERIFY(titles.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) < width);
        QVERIFY(width < characters[c] * cells.averageCharWidth() + 20
                || width < titles.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 20);
    }
    QCOMPARE(h.grid.columnWidth(3), 236);
}

void DataGridTest::rowsFollowTheDataset()
{
    Harness h;
    QAbstractItemModel* m = h.grid.model();
    QCOMPARE(m->rowCount(), 0);
    h.timetable.open();
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Cálculo"));
    QCOMPARE(m->index(5, 1).data().toString(), QStringLiteral("Fábio"));
    QCOMPARE(m->index(1, 3).data().toString(), QString());  // null
    QCOMPARE(m->index(2, 2).data().toString(), QStringLiteral("4"));
    // The integer column is aligned to the right and the text column to the left.
    QCOMPARE(m->index(2, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(m->index(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // Created after the first open, so the count of 2 below stands for one close and one open.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    h.timetable.close();
    QCOMPARE(m->rowCount(), 0);
    h.timetable.setParam(QStringLiteral("ATE"), 2);
    h.timetable.open();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(resets.count(), 2);

    // Close, new limit and open all happen while controls are disabled. The grid keeps its two old
    // rows until enableControls(), then shows the four new ones in one go.
    h.timetable.disableControls();
    h.timetable.close();
    h.timetable.setParam(QStringLiteral("ATE"), 4);
    h.timetable.open();
    QCOMPARE(m->rowCount(), 2);  // controls disabled: the grid waits
    h.timetable.enableControls();
    QCOMPARE(m->rowCount(), 4);
}

void DataGridTest::indicatorFollowsCurrentRow()
{
    Harness h;
    QVERIFY(h.show());
    h.timetable.open();
    QAbstractItemModel* m = h.grid.model();
    // Collects every marked row, not just the first, so a mark left behind on the old row would
    // show up.
    auto marked = [&] {
        QList<int> rows;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->headerData(r, Qt::Vertical, DatasetTableModel::CurrentRowRole).toBool())
                rows << r;
        return rows;
    };
    QCOMPARE(marked(), QList<int>{0});
    QCOMPARE(h.grid.currentIndex().row(), 0);
    // The mark in the model moves at once, but the view's current index follows later, so only
    // that one is waited for.
    h.timetable.moveTo(4);
    QCOMPARE(marked(), QList<int>{4});
    QTRY_COMPARE(h.grid.currentIndex().row(), 4);  // once control is back in the event loop
    h.timetable.last();
    QCOMPARE(marked(), QList<int>{5});
    h.timetable.close();
    QCOMPARE(marked(), QList<int>{});
}

void DataGridTest::clickingMovesTheDatasetAndSelectsRows()
{
    Harness h;
    QVERIFY(h.show());
    h.timetable.open();
    QWidget* cells = h.grid.viewport();
    QTest::mouseClick(cells, Qt::LeftButton, {}, h.cell(3, 1));
    QCOMPARE(h.timetable.recNo(), 3);
    // Control adds row 5 to row 3, which makes two selected rows, and the dataset moves to the row
    // clicked last.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, h.cell(5, 0));
    QCOMPARE(h.timetable.recNo(), 5);
    QCOMPARE(h.grid.selectionModel()->selectedRows().size(), 2);
    // Shift selects from the last clicked row, 5, back to row 1 and drops the earlier selection:
    // five rows, with the dataset on row 1.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, h.cell(1, 2));
    QCOMPARE(h.timetable.recNo(), 1);
    QCOMPARE(h.grid.selectionModel()->selectedRows().size(), 5);  // rows 1 to 5
    QTest::keyClick(&h.grid, Qt::Key_Down);
    QCOMPARE(h.timetable.recNo(), 2);
    // A plain click reduces the selection to its own row.
    QTest::mouseClick(cells, Qt::LeftButton, {}, h.cell(0, 3));
    QCOMPARE(h.grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(h.timetable.recNo(), 0);
}

void DataGridTest::readOnly()
{
    Harness h;
    QVERIFY(h.show());
    h.timetable.open();
    QTest::mouseClick(h.grid.viewport(), Qt::LeftButton, {}, h.cell(2, 1));
    // The double click and the keys after it are ways to edit, search, delete or insert in a grid.
    // The dataset must end up on the same row with the same content.
    QTest::mouseDClick(h.grid.viewport(), Qt::LeftButton, {}, h.cell(2, 1));
    QTest::keyClick(&h.grid, Qt::Key_F2);
    QTest::keyClicks(&h.grid, QStringLiteral("Fa"));  // would search and jump to "Fábio"
    QTest::keyClick(&h.grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(&h.grid, Qt::Key_Insert);
    QVERIFY(h.grid.findChildren<QLineEdit*>().isEmpty());  // no editor opened
    QVERIFY(!(h.grid.model()->flags(h.grid.model()->index(2, 1)) & Qt::ItemIsEditable));
    QCOMPARE(h.grid.model()->rowCount(), 6);
    QCOMPARE(h.timetable.recordCount(), 6);
    QCOMPARE(h.grid.model()->index(2, 1).data().toString(), QStringLiteral("Carla"));
    QCOMPARE(h.timetable.recNo(), 2);
}

void DataGridTest::look()
{
    Harness h;
    QVERIFY(h.show());
    h.timetable.open();
    QCOMPARE(h.grid.palette().color(QPalette::Base), QColor(251, 254, 199));
    QCOMPARE(h.grid.palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(h.grid.font().pointSize(), 9);
    const QFont title = h.grid.horizontalHeader()->font();
    QCOMPARE(QFontInfo(title).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(title.pixelSize(), 13);
    QVERIFY(title.bold());
    QCOMPARE(h.grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Qt's own grid would draw lines in both directions, but the pixel checks at the end expect
    // them between columns only.
    QVERIFY(!h.grid.showGrid());
    QCOMPARE(h.grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(h.grid.selectionMode(), QAbstractItemView::ExtendedSelection);

    const QImage shot = h.grid.grab().toImage();
    // Takes a point in the coordinates of one part of the grid and reads it from the picture of
    // the whole grid.
    auto pixel = [&](QWidget* part, QPoint at) { return QColor(shot.pixel(part->mapTo(&h.grid, at))); };
    const QColor cellColour(251, 254, 199), blue(0, 128, 192);
    QWidget* cells = h.grid.viewport();
    QHeaderView* titles = h.grid.horizontalHeader();
    QHeaderView* indicator = h.grid.verticalHeader();

    // The end of the wide discipline column holds no text, as the area below the rows.
    const int right = h.grid.columnViewportPosition(3) + h.grid.columnWidth(3) - 10;
    QCOMPARE(pixel(cells, QPoint(right, h.cell(3, 3).y())), cellColour);
    // 60 pixels below the top of the last row, which is past its end and so in the empty area.
    QCOMPARE(pixel(cells, QPoint(right, h.grid.rowViewportPosition(5) + 60)), cellColour);
    QCOMPARE(pixel(titles, QPoint(h.grid.columnViewportPosition(3) + h.grid.columnWidth(3) - 10, titles->height() / 2)),
             blue);
    QCOMPARE(pixel(indicator, QPoint(2, h.cell(3, 0).y())), blue);
    // One pixel of the exact colour is enough, because the edges of smoothed text are blends and
    // the position of a glyph depends on the font.
    auto holds = [&](QWidget* part, QRect area, QColor colour) {
        const QRect r = area.translated(part->mapTo(&h.grid, QPoint(0, 0)));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (QColor(shot.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    // Starts at the left edge with the width of column 1, and is moved to that column's place in
    // the next line.
    const QRect firstTitle(0, 0, h.grid.columnWidth(1), titles->height());
    QVERIFY(holds(titles, firstTitle.translated(h.grid.columnViewportPosition(1), 0), Qt::white));  // white titles
    auto indicatorOf = [&](int row) {
        return QRect(0, h.grid.rowViewportPosition(row), indicator->width(), h.grid.rowHeight(row));
    };
    QVERIFY(holds(indicator, indicatorOf(0), Qt::black));  // the current row's mark
    // Row 3 is not the current row, so its indicator must have no black at all.
    QVERIFY(!holds(indicator, indicatorOf(3), Qt::black));
    // A line between columns, none between rows.
    const int columnEnd = h.grid.columnViewportPosition(1) + h.grid.columnWidth(1) - 1;
    // The last pixel of the column is the line. Its colour is left open as long as it differs from
    // the cells.
    QVERIFY(pixel(cells, QPoint(columnEnd, h.cell(3, 1).y())) != cellColour);
    const int rowEnd = h.grid.rowViewportPosition(3) + h.grid.rowHeight(3) - 1;
    // The last pixel line of row 3, read where there is no text, must have the plain cell colour.
    QCOMPARE(pixel(cells, QPoint(right, rowEnd)), cellColour);
}

QTEST_MAIN(DataGridTest)
#include "tst_data_grid.moc"
