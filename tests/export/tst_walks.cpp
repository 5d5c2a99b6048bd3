/*
 * Runs each way of passing over a dataset's rows while a grid and a text box show it, then checks
 * where everything stands and how many signals the controls gave. The data function names a walk
 * and says whether it ends on the last row. The test fills the dataset, shows both controls,
 * stands on row 5 and only then attaches the signal counters. After the walk it delivers queued
 * events, compares dataset, grid and text box with the expected row, and holds the counters
 * against their limits.
 */
#include "CsvWriter.h"
#include "DataGrid.h"
#include "DataPipeline.h"
#include "DataSource.h"
#include "DataTextBox.h"
#include "DatasetTableModel.h"
#include "ExportFixture.h"
#include "ExportProgress.h"
#include "SendToExcel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct NoProgress : ExportProgress {
    int p = 0;
    void setMaximum(int) override {}
    void setPosition(int position) override { p = position; }
    int position() const override { return p; }
};

// What the grid and a text box on the same data source do while something runs.
struct Updates {
    int currentRow = 0;  // the grid's current index
    int scroll = 0;
    int header = 0;  // indicator repaints asked for
    int resets = 0;
    int text = 0;  // the text box

    QObject counting;  // the connections end with it: the window outlives this object

    // The lambdas hold this object's address, so it must stay where it was built; the QObject
    // member already rules out copying and moving.
    Updates(DataGrid& grid, DataTextBox& box)
    {
        QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, &counting,
                         [this] { ++currentRow; });
        QObject::connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, &counting, [this] { ++scroll; });
        QObject::connect(grid.model(), &QAbstractItemModel::headerDataChanged, &counting, [this] { ++header; });
        QObject::connect(grid.model(), &QAbstractItemModel::modelReset, &counting, [this] { ++resets; });
        QObject::connect(&box, &QLineEdit::textChanged, &counting, [this] { ++text; });
    }
};

}  // namespace

// Every walk over the timetable with the grid and a text box attached: the controls are
// told once, at the end, not at every step.
class WalksTest : public QObject {
    Q_OBJECT

private slots:
    void controlsFollowOnce_data();
    void controlsFollowOnce();
};

void WalksTest::controlsFollowOnce_data()
{
    QTest::addColumn<QString>("walk");
    QTest::addColumn<bool>("endsOnLast");  // else back on the row it stood on
    QTest::newRow("CSV") << "CSV" << true;
    QTest::newRow("CSV in UTF-8") << "UTF-8" << true;
    QTest::newRow("XLS") << "XLS" << false;
    QTest::newRow("report pipeline") << "report" << false;
    QTest::newRow("moves without a walk") << "moves" << true;
}

void WalksTest::controlsFollowOnce()
{
    QFETCH(QString, walk);
    QFETCH(bool, endsOnLast);
    // With this many rows, one signal per row would run into the thousands, far beyond the limits
    // of 0 to 2 checked below.
    constexpr int lessons = 10000;
    ExportFixture fixture;
    std::vector<QByteArray> names;
    for (int i = 0; i < lessons; ++i)
        names.push_back("PROFESSOR " + QByteArray::number(i));
    fixture.addLessons(names);
    Dataset& horarios = fixture.horarios();
    DataSource source(QStringLiteral("DSHorarios"), &horarios);
    QWidget window;
    auto* grid = new DataGrid(&window);
    grid->setColumns({{QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
                      {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0}});
    grid->setDataSource(&source);
    grid->setGeometry(0, 0, 500, 300);
    auto* box = new DataTextBox(&window);
    box->setDataSource(&source);
    box->setDataField(QStringLiteral("NOME_PESSOA"));
    box->setGeometry(0, 310, 500, 24);
    window.resize(500, 340);
    window.show();
    // The scroll bar and the visible area checked later depend on a window that is really laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    horarios.open();
    const int rows = horarios.rowCount();
    QCOMPARE(rows, lessons + 2);
    // Row 5 is neither the first nor the last of the rows, so a walk that restores the position
    // can be told from one that stops at either end.
    horarios.moveTo(5);
    QTRY_COMPARE(grid->currentIndex().row(), 5);

    // Built only once the grid has reached row 5, so that the signals of opening and of this first
    // move are not counted.
    Updates updates(*grid, *box);
    QTemporaryDir dir;
    NoProgress progress;
    const ChosenFields fields = chosen(horarios, {QStringLiteral("NOME_PESSOA"), QStringLiteral("DIA_SEM")});
    // The last branch covers "moves": plain first() and next() calls up to eof(), with nothing
    // around them to hold notifications back.
    if (walk == QStringLiteral("CSV"))
        CsvWriter(QStringLiteral(";")).write(horarios, fields, dir.filePath(QStringLiteral("h.CSV")), progress);
    else if (walk == QStringLiteral("UTF-8"))
        CsvWriter(QStringLiteral(";"), CsvWriter::Encoding::Utf8)
            .write(horarios, fields, dir.filePath(QStringLiteral("h.CSV")), progress);
    else if (walk == QStringLiteral("XLS"))
        sendToExcel(horarios, fields, dir.filePath(QStringLiteral("h.XLS")), progress, [](const QString&) { return true; });
    else if (walk == QStringLiteral("report"))
        DataPipeline(&source).walk(0, rows, [](int) {});
    else
        for (horarios.first(); !horarios.eof(); horarios.next()) {
        }
    // Updates queued during the walk must arrive before the counters are read, or late ones would
    // go uncounted and the grid could still show its old row.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // With 10002 rows the last index is 10001; walks that restore the position must be back on 5.
    const int expected = endsOnLast ? rows - 1 : 5;
    QCOMPARE(horarios.recNo(), expected);
    QCOMPARE(grid->currentIndex().row(), expected);
    QCOMPARE(grid->model()->headerData(expected, Qt::Vertical, DatasetTableModel::CurrentRowRole).toBool(), true);
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    QCOMPARE(box->text(), horarios.text(expected, 0));
    QCOMPARE(updates.resets, 0);
    // The limit holds for plain moves too: going from row 5 to row 10001 may change the grid's
    // current row once. The count is the failure message.
    QVERIFY2(updates.currentRow <= 1, qPrintable(QString::number(updates.currentRow)));
    QVERIFY2(updates.scroll <= 1, qPrintable(QString::number(updates.scroll)));
    if (walk != QStringLiteral("moves")) {  // the indicator and the text box follow every move they are told of
        QVERIFY2(updates.header <= 2, qPrintable(QString::number(updates.header)));
        QVERIFY2(updates.text <= 1, qPrintable(QString::number(updates.text)));
    }
    // The counters only grow, so a sum of 0 means that none of the four signals came, not even a
    // move away and back.
    if (!endsOnLast) {
        QCOMPARE(updates.currentRow + updates.scroll + updates.header + updates.text, 0);
    }
    // Both controls let go while the source and dataset still exist. The locals then end in
    // reverse order: the counters first, later the window with its child controls, then the
    // source.
    grid->setDataSource(nullptr);
    box->setDataSource(nullptr);
}

QTEST_MAIN(WalksTest)
#include "tst_walks.moc"
