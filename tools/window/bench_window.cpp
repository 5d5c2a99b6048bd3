// Main window benchmarks:
//   velunda-bench-window consultar DB [--year YYYY] [--runs N]
//       "Consultar" (campus 1, the year, semester 1, all days, TODOS) from the click until
//       the grid's model reports its rows, beside the same statement opened into a
//       dataset alone; prints the fastest and median runs and their ratios (the fastest
//       run is the one least disturbed by the rest of the machine).
//   velunda-bench-window startup      the whole program (its main window and export dialog, on
//                                     its own connection setting) until the campus list is painted
//   velunda-bench-window connecting   the whole program against a server on 127.0.0.1 that accepts
//                                     and never answers, until "Conectando ao servidor" is painted
// The last two print the CLOCK_REALTIME nanoseconds of that first paint and quits; the script
// subtracts the moment it launched it. Its peer is velunda-bench-bare-window.
#include "BenchTimetable.h"
#include "BenchWindow.h"
#include "Connection.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "FirstPaint.h"
#include "Program.h"
#include "SideBySide.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstdio>
#include <vector>

namespace {

double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

int consultar(const QString& db, int year, int runs)
{
    BenchWindow bench(db, year);
    QAbstractItemModel* model = bench.window().findChild<DataGrid*>(QStringLiteral("dbgAlunos"))->model();

    Dataset* timetable = &bench.timetable();
    Connection connection;
    Dataset alone(QStringLiteral("ADOQryHorarios"), &connection);
    openBenchTimetable(connection, alone, db, year);

    std::vector<double> withGrid, datasetOnly;
    int rows = 0;
    const auto consult = [&] {
        QElapsedTimer t;
        t.start();
        bench.consultar();
        rows = model->rowCount();
        withGrid.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    const auto openAlone = [&] {
        alone.close();
        QElapsedTimer t;
        t.start();
        alone.open();
        datasetOnly.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    // Alternating which goes first, so neither always finds the caches warmed by the other.
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            consult();
            openAlone();
        } else {
            openAlone();
            consult();
        }
        if (alone.rowCount() != rows) {
            std::fprintf(stderr, "row counts differ: grid %d, dataset %d\n", rows, alone.rowCount());
            return 1;
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < alone.fieldCount(); ++f)
            if (alone.isNull(r, f) != timetable->isNull(r, f) || alone.utf8(r, f) != timetable->utf8(r, f)) {
                std::fprintf(stderr, "the grid's dataset and the dataset alone differ at row %d, field %d\n", r, f);
                return 1;
            }
    const double a = fastest(withGrid), b = fastest(datasetOnly);
    std::printf(
        "rows: %d, %d runs each\n"
        "Consultar to grid rows: fastest %.1f ms, median %.1f ms\n"
        "dataset open alone:     fastest %.1f ms, median %.1f ms\n"
        "ratio of the fastest: %.3f; of the medians: %.3f (target <= 1.2)\n",
        rows, runs, a, median(withGrid), b, median(datasetOnly), a / b, median(withGrid) / median(datasetOnly));
    const bool pass = rows > 0 && median(withGrid) / median(datasetOnly) <= 1.2;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

int startup(QApplication& app)
{
    FirstPaint painted(QStringLiteral("DBLookupComboBoxUnidades"));
    return runProgram(app);
}

// A listener of this process: the kernel accepts the login's connection, nobody answers.
int connecting(QApplication& app)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        std::perror("listener");
        return 1;
    }
    qputenv("VELUNDA_CONNECTION_STRING", QByteArray("Provider=SQLOLEDB.1;Data Source=127.0.0.1,")
                                             + QByteArray::number(ntohs(a.sin_port))
                                             + ";User ID=velunda;Password=x;Connect Timeout=30");
    FirstPaint painted(QStringLiteral("lbConectando"), FirstPaint::Then::EndProcess);
    runProgram(app);
    std::fprintf(stderr, "the login ended before the connecting window was painted\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    int year = QDate::currentDate().year();
    int runs = 7;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--year"))
            year = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    if (mode == QLatin1String("consultar") && args.size() >= 2)
        return consultar(args[1], year, runs);
    if (mode == QLatin1String("startup"))
        return startup(app);
    if (mode == QLatin1String("connecting"))
        return connecting(app);
    std::fprintf(stderr, "usage: velunda-bench-window consultar DB [--year Y] [--runs N] | startup | connecting\n");
    return 2;
}
