// Scrolls a data grid over 100,000 rows (or the count given) from top to bottom, a page
// at a time, painting each page into a pixmap (the format the screen's windows use), then
// jumps to 200 places; beside the same grid over 1,000 rows. A page should cost the same
// whatever the row count: exits with 1 when a page of the large grid costs more than
// 1.5x a page of the small one. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_grid_scroll [rows]
#include "DataGrid.h"
#include "DataSource.h"
#include "Dataset.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

namespace {

struct Scroll {
    int rows = 0;
    double pageMs = 0;
    double jumpMs = 0;
    QImage firstPage;
};

Scroll scroll(int rows)
{
    const QByteArray sql = QByteArray(
        "CREATE TABLE H (COD_TURNO VARCHAR(1), NOME_PESSOA VARCHAR(70), DESC_DISCIPLINA VARCHAR(255),"
        " DIA_SEM SMALLINT, HORA_INICIO VARCHAR(5), SIGLA_SALA VARCHAR(20), SIGLA_TURMA VARCHAR(20));"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ") + QByteArray::number(rows) + ")"
        " INSERT INTO H SELECT 'M', 'Professora número ' || I, 'Disciplina ' || (I % 977), I % 7 + 1,"
        " '07:30', 'Sala ' || (I % 50), 'T' || (I % 300) FROM N;";
    SqliteFixture fixture(sql.constData());
    Dataset timetable(QStringLiteral("ADOQryHorarios"), &fixture.connection());
    timetable.addSql(QStringLiteral("select * from H"));
    DataSource source(QStringLiteral("DSHorarios"), &timetable);

    DataGrid grid;
    grid.setColumns({{QStringLiteral("COD_TURNO"), QStringLiteral("Turno"), 0},
                     {QStringLiteral("NOME_PESSOA"), QStringLiteral("Nome do Professor"), 0},
                     {QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("Disciplina"), 236},
                     {QStringLiteral("DIA_SEM"), QStringLiteral("Dia"), 0},
                     {QStringLiteral("HORA_INICIO"), QStringLiteral("Aula"), 0},
                     {QStringLiteral("SIGLA_SALA"), QStringLiteral("Sala"), 135},
                     {QStringLiteral("SIGLA_TURMA"), QStringLiteral("Turma"), 0}});
    grid.setDataSource(&source);
    grid.resize(1231, 400);
    grid.show();
    timetable.open();
    QApplication::processEvents();

    Scroll result;
    result.rows = grid.model()->rowCount();
    QScrollBar* bar = grid.verticalScrollBar();
    QPixmap canvas(grid.size());
    grid.render(&canvas);
    result.firstPage = canvas.toImage();
    int pages = 0;
    QElapsedTimer clock;
    clock.start();
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep(), ++pages) {
        bar->setValue(v);
        grid.render(&canvas);
    }
    result.pageMs = double(clock.nsecsElapsed()) / 1e6 / pages;
    clock.restart();
    for (int i = 0; i < 200; ++i) {
        bar->setValue((i * 7919) % (bar->maximum() + 1));
        grid.render(&canvas);
    }
    result.jumpMs = double(clock.nsecsElapsed()) / 1e6 / 200;
    grid.setDataSource(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    scroll(1000);  // warm-up
    const Scroll small = scroll(1000);
    const Scroll large = scroll(rows);
    std::printf("pixmap format: %d (the screen's)\n", int(small.firstPage.format()));
    for (const Scroll* s : {&small, &large})
        std::printf("rows %7d: %.3f ms a page scrolled, %.3f ms a jump\n", s->rows, s->pageMs, s->jumpMs);
    // The first page holds the same rows in both grids.
    const bool same = small.firstPage == large.firstPage;
    const double ratio = large.pageMs / small.pageMs;
    std::printf("first pages alike: %s; a page at %d rows / at 1,000 rows: %.2fx (target <= 1.5x) %s\n",
                same ? "yes" : "NO", large.rows, ratio, same && ratio <= 1.5 ? "PASS" : "FAIL");
    return same && ratio <= 1.5 ? 0 : 1;
}
