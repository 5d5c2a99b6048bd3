// Scrolls a data grid over 100,000 rows (or the count given) from top to bottom, a page
// at a time, painting each page, and prints the time per page; a page should cost the
// same whatever the row count. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_grid_scroll [rows]
#include "DataGrid.h"
#include "DataSource.h"
#include "Dataset.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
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

    QElapsedTimer clock;
    clock.start();
    timetable.open();
    QApplication::processEvents();
    const qint64 openMs = clock.elapsed();

    QScrollBar* bar = grid.verticalScrollBar();
    QImage canvas(grid.size(), QImage::Format_ARGB32);
    int pages = 0;
    clock.restart();
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep(), ++pages) {
        bar->setValue(v);
        grid.render(&canvas);
    }
    const qint64 scrollMs = clock.elapsed();
    clock.restart();
    for (int i = 0; i < 200; ++i) {
        bar->setValue((i * 7919) % (bar->maximum() + 1));
        grid.render(&canvas);
    }
    const qint64 jumpMs = clock.elapsed();
    std::printf("rows %d, open+show %lld ms, %d pages scrolled in %lld ms (%.3f ms/page), 200 jumps %.3f ms each\n",
                grid.model()->rowCount(), static_cast<long long>(openMs), pages,
                static_cast<long long>(scrollMs), double(scrollMs) / pages, double(jumpMs) / 200);
    grid.setDataSource(nullptr);
    return 0;
}
