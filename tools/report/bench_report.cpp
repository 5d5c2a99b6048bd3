// Benchmark of the attendance sheet, run by tools/report/bench_report.sh.
//
//   bench_report build DB ROWS        writes a table of ROWS lessons into the SQLite file DB
//   bench_report pdf DB OUT.pdf [N]    writes the sheet of DB's rows to a PDF (N times; times are per run)
//   bench_report preview DB            opens the preview, then pages through every page
//   bench_report html ROWS OUT.html    writes the same rows and columns as an HTML table
//
// Prints one line of key=value pairs: seconds (wall), cpu_seconds, pages, pages_per_s, rss_kb (and for the
// preview: open_s, rss_open_kb, rss_end_kb after paging through all pages).

#include "AttendanceSheet.h"
#include "DetailShading.h"
#include "Connection.h"
#include "DataSource.h"
#include "Dataset.h"
#include "PageView.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

namespace {

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QString cell(int column, int row)
{
    static const char* names[] = {"MARIA", "JOSÉ", "ANA", "JOÃO", "FRANCISCA", "ANTÔNIO", "ADRIANA", "CARLOS"};
    static const char* surnames[] = {"DA SILVA", "DOS SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA"};
    switch (column) {
    case 0:
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(names[row % 8]), QString::fromUtf8(surnames[row % 6]))
            .arg(row % 997);
    case 1:
        return QStringLiteral("DISCIPLINA DE CÁLCULO %1").arg(row % 211);
    case 2:
        return QStringLiteral("INF-%1A").arg(row % 40);
    case 3:
        return QStringLiteral("%1:%2:00")
            .arg(7 + row % 14, 2, 10, QLatin1Char('0'))
            .arg((row % 4) * 15, 2, 10, QLatin1Char('0'));
    default:
        return QStringLiteral("S%1").arg(100 + row % 300);
    }
}

void buildDatabase(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE AULAS (NOME_PESSOA TEXT, DESC_DISCIPLINA TEXT, SIGLA_TURMA TEXT, HORA_INICIO TEXT,"
                 " SIGLA_SALA TEXT); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO AULAS VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QByteArray v = cell(c, r).toUtf8();
            sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The same rows and columns as an HTML document: one table of 18 rows a page, each under the
// column headings, the way the sheet prints them.
void writeHtml(const QString& path, int rows)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << "<html><head><meta charset=\"utf-8\"><style>@page { size: 297mm 210mm; margin: 6.35mm }"
           " body { font-family: Arial; font-size: 8pt } table { page-break-after: always; width: 100% }"
           " tr.grey { background: #f4f4f4 }</style></head><body>\n";
    for (int r = 0; r < rows; ++r) {
        if (r % 18 == 0)
            out << "<p>MARVENTO<br>FOLHA DE PONTO DOS PROFESSORES</p><p>Local: <b>CAMPUS CENTRO</b> Data: <b>18/12/2026</b>"
                   " Turno: <b>TODOS</b></p><table><tr><th>Nome</th><th>Disciplina</th><th>Turma</th><th>Horário</th>"
                   "<th>Sala</th><th>ASSINATURA</th></tr>\n";
        out << (r % 2 ? "<tr>" : "<tr class=\"grey\">");
        for (int c = 0; c < 5; ++c)
            out << "<td>" << cell(c, r).toHtmlEscaped() << "</td>";
        out << "<td>______________________________</td></tr>\n";
        if (r % 18 == 17 || r == rows - 1)
            out << "</table>\n";
    }
    out << "</body></html>\n";
}

// CPU time of this process: unlike wall time, not stretched by other work on a shared machine.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_report build DB ROWS | pdf DB OUT [N] | preview DB | html ROWS OUT\n");
        return 2;
    }
    const QString mode = QString::fromLatin1(argv[1]);
    if (mode == QLatin1String("html") && argc > 3) {
        writeHtml(QString::fromLocal8Bit(argv[3]), QString::fromLatin1(argv[2]).toInt());
        return 0;
    }
    const QString dbPath = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("build") && argc > 3) {
        buildDatabase(dbPath, QString::fromLatin1(argv[3]).toInt());
        return 0;
    }

    Connection connection;
    connection.open(QStringLiteral("Provider=SQLite;Data Source=") + dbPath);
    Dataset horarios(QStringLiteral("ADOQryHorarios"), &connection);
    horarios.setSql({QStringLiteral("SELECT NOME_PESSOA, DESC_DISCIPLINA, SIGLA_TURMA, HORA_INICIO, SIGLA_SALA"),
                     QStringLiteral("FROM AULAS")});
    horarios.open();
    const int rows = horarios.recordCount();
    DataSource dsHorarios(QStringLiteral("DSHorarios"), &horarios);
    AttendanceSheet sheet(&dsHorarios);
    sheet.label(QStringLiteral("ppLabelNomeCampus")).setCaption(QStringLiteral("CAMPUS CENTRO"));
    sheet.label(QStringLiteral("pplbData")).setCaption(QStringLiteral("18/12/2026"));
    sheet.label(QStringLiteral("pplbTurno")).setCaption(QStringLiteral("TODOS"));
    ReportRegion& region = sheet.region(QStringLiteral("ppRegion1"));
    sheet.band(QStringLiteral("ppDetailBand1")).setBeforePrint([&region] { region.setFill(nextDetailFill(region.fill())); });
    const long rssBefore = rssKb();

    QElapsedTimer timer;
    if (mode == QLatin1String("pdf")) {
        // Repeated runs give a short report the same exposure to a busy machine as a long one.
        const int repeat = argc > 4 ? std::max(1, QString::fromLatin1(argv[4]).toInt()) : 1;
        const double cpuStart = cpuSeconds();
        timer.start();
        for (int i = 0; i < repeat; ++i)
            sheet.writePdf(QString::fromLocal8Bit(argv[3]));
        const double s = timer.nsecsElapsed() / 1e9 / repeat;
        const double cpu = (cpuSeconds() - cpuStart) / repeat;
        const int pages = (rows + 17) / 18;
        std::printf(
            "mode=pdf rows=%d pages=%d seconds=%.3f cpu_seconds=%.3f pages_per_s=%.0f rss_start_kb=%ld"
            " rss_kb=%ld\n",
            rows, pages, s, cpu, pages / s, rssBefore, rssKb());
        return 0;
    }

    // The preview: opened and shown with its first page painted, then every page painted in turn.
    PaintCounter paints;
    timer.start();
    ReportPreview preview(sheet);
    preview.resize(1200, 900);
    auto* view = preview.findChild<PageView*>(QStringLiteral("PageView"));
    view->installEventFilter(&paints);
    preview.show();
    while (paints.count == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double open = timer.nsecsElapsed() / 1e9;
    const long rssOpen = rssKb();
    for (int page = 1; page < preview.pageCount(); ++page) {
        preview.setCurrentPage(page);
        view->repaint();
    }
    const double all = timer.nsecsElapsed() / 1e9;
    std::printf(
        "mode=preview rows=%d pages=%d open_s=%.3f all_pages_s=%.3f paint_pages_per_s=%.0f paints=%d"
        " rss_start_kb=%ld rss_open_kb=%ld rss_end_kb=%ld\n",
        rows, preview.pageCount(), open, all, (preview.pageCount() - 1) / (all - open), paints.count, rssBefore, rssOpen,
        rssKb());
    return 0;
}
