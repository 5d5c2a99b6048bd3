// Scrolls a data grid over 100,000 rows (or the count given) from top to bottom, painting
// each page into a pixmap (the format the screen's windows use; at most 1,200 pages, evenly
// spread), beside
//  - a plain QTableView over a plain model (QStandardItemModel) holding the same strings, of
//    the same size, font, column widths and row height: a page of the grid at most 1.2x one
//    of the plain table;
//  - the same grid over 1,000 rows, scrolled round: a page should cost the same whatever the
//    row count, at most 1.5x.
// The three take each page in turn, the one that goes first changing from page to page; the
// ratios are the medians of blocks of 100 pages. Every page of the grid and of the plain
// table must show the same rows and texts. Then 200 jumps to the same places in both. Exits
// with 1 when a target is missed or the pages differ. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_grid_scroll [rows]
// VELUNDA_SLOW_GRID_CELL_NS=N (benchmark builds) makes every cell the grid reads N ns slower;
// VELUNDA_SLOW_GRID_CELL_NS_PER_1000_ROWS=N, N ns slower for every 1,000 rows above it.
#include "DataGrid.h"
#include "DataSource.h"
#include "Dataset.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A benchmark timetable of `rows` rows in a grid of the main window's columns, shown.
class GridOver {
public:
    explicit GridOver(int rows)
        : fixture_(statement(rows).constData()),
          timetable_(QStringLiteral("ADOQryHorarios"), &fixture_.connection()),
          source_(QStringLiteral("DSHorarios"), &timetable_)
    {
        timetable_.addSql(QStringLiteral("select * from H"));
        grid_.setColumns({{QStringLiteral("COD_TURNO"), QStringLiteral("Turno"), 0},
                          {QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
                          {QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("Disciplina"), 236},
                          {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0},
                          {QStringLiteral("HORA_INICIO"), QStringLiteral("Aula"), 0},
                          {QStringLiteral("SIGLA_SALA"), QStringLiteral("Sala"), 135},
                          {QStringLiteral("SIGLA_TURMA"), QStringLiteral("Turma"), 0}});
        grid_.setDataSource(&source_);
        grid_.resize(1231, 400);
        grid_.show();
        timetable_.open();
        QApplication::processEvents();
    }
    ~GridOver() { grid_.setDataSource(nullptr); }

    DataGrid& grid() { return grid_; }

private:
    static QByteArray statement(int rows)
    {
        return QByteArray("CREATE TABLE H (COD_TURNO VARCHAR(1), NOME_PESSOA VARCHAR(70), DESC_DISCIPLINA VARCHAR(255),"
                          " DIA_SEM SMALLINT, HORA_INICIO VARCHAR(5), SIGLA_SALA VARCHAR(20), SIGLA_TURMA VARCHAR(20));"
                          "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ")
            + QByteArray::number(rows)
            + ") INSERT INTO H SELECT 'M', 'Professora número ' || I, 'Disciplina ' || (I % 977), I % 7 + 1,"
              " '07:30', 'Sala ' || (I % 50), 'T' || (I % 300) FROM N;";
    }

    SqliteFixture fixture_;
    Dataset timetable_;
    DataSource source_;
    DataGrid grid_;
};

// The grid's strings in a QStandardItemModel, aligned as the grid aligns them.
std::unique_ptr<QStandardItemModel> sameStrings(const QAbstractItemModel& grid)
{
    auto model = std::make_unique<QStandardItemModel>(grid.rowCount(), grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c)
        model->setHorizontalHeaderItem(c, new QStandardItem(grid.headerData(c, Qt::Horizontal).toString()));
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QModelIndex cell = grid.index(r, c);
            auto* item = new QStandardItem(cell.data().toString());
            item->setTextAlignment(Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()));
            model->setItem(r, c, item);
        }
    return model;
}

// A plain table over `model` with the grid's size, font, column widths and row height.
void likeTheGrid(QTableView& table, QStandardItemModel& model, const DataGrid& grid)
{
    table.setModel(&model);
    table.setFont(grid.font());
    table.setWordWrap(false);
    table.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    table.verticalHeader()->setFixedWidth(grid.verticalHeader()->width());
    table.horizontalHeader()->setFixedHeight(grid.horizontalHeader()->height());
    for (int c = 0; c < model.columnCount(); ++c)
        table.setColumnWidth(c, grid.columnWidth(c));
    table.resize(grid.size());
    table.show();
    QApplication::processEvents();
}

// The texts of the rows a view shows, row by row.
QStringList shownTexts(const QTableView& view)
{
    QStringList texts;
    const int first = view.rowAt(0);
    int last = view.rowAt(view.viewport()->height() - 1);
    if (last < 0)
        last = view.model()->rowCount() - 1;
    for (int r = first; r >= 0 && r <= last; ++r)
        for (int c = 0; c < view.model()->columnCount(); ++c)
            texts << QString::number(r) + QLatin1Char(':') + view.model()->index(r, c).data().toString();
    return texts;
}

struct View {
    QTableView* view;
    QPixmap canvas;
    std::vector<double> blocks;  // milliseconds a page, per block of pages
    double blockMs = 0;
};

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Page `page` of a view: scrolled there (wrapping round a shorter view) and painted.
double paintPage(View& v, int page)
{
    QScrollBar* bar = v.view->verticalScrollBar();
    const int pages = bar->maximum() / bar->pageStep() + 1;
    QElapsedTimer clock;
    clock.start();
    bar->setValue((page % pages) * bar->pageStep());
    v.view->render(&v.canvas);
    return double(clock.nsecsElapsed()) / 1e6;
}

QByteArray planted()
{
    QByteArray out;
    for (const char* name : {"VELUNDA_SLOW_GRID_CELL_NS", "VELUNDA_SLOW_GRID_CELL_NS_PER_1000_ROWS"})
        if (const char* value = std::getenv(name); value && *value)
            out += QByteArray(out.isEmpty() ? "" : ", ") + name + '=' + value;
    return out.isEmpty() ? QByteArray("none") : out;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    constexpr int blockPages = 100, maxPages = 1200;
    GridOver large(rows);
    GridOver small(1000);
    const std::unique_ptr<QStandardItemModel> strings = sameStrings(*large.grid().model());
    QTableView plainTable;
    likeTheGrid(plainTable, *strings, large.grid());

    std::vector<View> views = {{&large.grid(), QPixmap(large.grid().size()), {}},
                               {&plainTable, QPixmap(plainTable.size()), {}},
                               {&small.grid(), QPixmap(small.grid().size()), {}}};
    View& grid = views[0];
    View& plain = views[1];
    View& smallGrid = views[2];
    QPixmap smallFirst(small.grid().size());
    small.grid().render(&smallFirst);
    QPixmap largeFirst(large.grid().size());
    large.grid().render(&largeFirst);
    for (int page = 0; page < 50; ++page)  // warm-up
        for (View& v : views)
            paintPage(v, page);

    QScrollBar* bar = large.grid().verticalScrollBar();
    const int pages = bar->maximum() / bar->pageStep() + 1;
    const int stride = (pages + maxPages - 1) / maxPages;
    int differing = -1;
    std::vector<double> plainRatios, smallRatios;
    int painted = 0;
    for (int page = 0; page < pages; page += stride, ++painted) {
        for (int k = 0; k < 3; ++k) {
            View& v = views[size_t((painted + k) % 3)];
            v.blockMs += paintPage(v, page);
        }
        if (differing < 0 && shownTexts(*grid.view) != shownTexts(*plain.view))
            differing = page;
        if ((painted + 1) % blockPages == 0 || page + stride >= pages) {
            plainRatios.push_back(grid.blockMs / plain.blockMs);
            smallRatios.push_back(grid.blockMs / smallGrid.blockMs);
            for (View& v : views) {
                v.blocks.push_back(v.blockMs / (painted % blockPages + 1));
                v.blockMs = 0;
            }
        }
    }
    double jumpGrid = 0, jumpPlain = 0;
    for (int i = 0; i < 200; ++i) {
        const int page = (i * 7919) % pages;
        if (i % 2 == 0) {
            jumpGrid += paintPage(grid, page);
            jumpPlain += paintPage(plain, page);
        } else {
            jumpPlain += paintPage(plain, page);
            jumpGrid += paintPage(grid, page);
        }
        if (differing < 0 && shownTexts(*grid.view) != shownTexts(*plain.view))
            differing = page;
    }

    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("%d of the %d pages of %d rows, pixmap format %d (the screen's); planted slowdown: %s; load %s\n", painted,
                pages, rows, int(largeFirst.toImage().format()), planted().constData(),
                load.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf(
        "a page scrolled (median of blocks of %d pages): grid %.3f ms, plain QTableView %.3f ms, "
        "grid over 1,000 rows %.3f ms\n",
        blockPages, medianOf(grid.blocks), medianOf(plain.blocks), medianOf(smallGrid.blocks));
    std::printf("a jump (200 each): grid %.3f ms, plain QTableView %.3f ms (%.2fx)\n", jumpGrid / 200, jumpPlain / 200,
                jumpGrid / jumpPlain);
    const bool same = differing < 0;
    const bool sameFirst = smallFirst.toImage() == largeFirst.toImage();
    if (!same)
        std::printf("the grid and the plain table show other rows or texts on page %d\n", differing);
    std::printf("every page alike in the grid and the plain table: %s; first pages of both grids alike: %s\n",
                same ? "yes" : "NO", sameFirst ? "yes" : "NO");
    const double plainRatio = medianOf(plainRatios), smallRatio = medianOf(smallRatios);
    const bool plainOk = same && plainRatio <= 1.2, smallOk = sameFirst && smallRatio <= 1.5;
    std::printf("a page of the grid / of the plain QTableView: %.2fx (target <= 1.2x) %s\n", plainRatio,
                plainOk ? "PASS" : "FAIL");
    std::printf("a page at %d rows / at 1,000 rows: %.2fx (target <= 1.5x) %s\n", rows, smallRatio,
                smallOk ? "PASS" : "FAIL");
    return plainOk && smallOk ? 0 : 1;
}
