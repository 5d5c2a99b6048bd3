// Writes the timetable-shaped benchmark table (65,535 rows x 11 fields) to .XLS and
// prints the time, the cells per second and the peak memory as one line of JSON.
// Usage: xls_benchmark DATABASE OUTPUT.XLS  (the database is created when missing)
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgress.h"
#include "SendToExcel.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int rows = 65535;

struct NoProgress : ExportProgress {
    int p = 0;
    void setMaximum(int) override {}
    void setPosition(int position) override { p = position; }
    int position() const override { return p; }
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
}

// Teachers, disciplines and rooms repeat as they do in a school's timetable.
void createDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        std::exit(1);
    exec(db,
         "CREATE TABLE HORARIOS (NOME_PESSOA VARCHAR(60), MATR_SIAPE INTEGER, ANO_LET SMALLINT, PERIODO_LET SMALLINT,"
         " DESC_DISCIPLINA VARCHAR(80), DIA_SEM SMALLINT, HORA_INICIO VARCHAR(8), HORA_FINAL VARCHAR(8),"
         " SIGLA_TURMA VARCHAR(10), COD_TURNO VARCHAR(1), SIGLA_SALA VARCHAR(10));"
         "INSERT INTO HORARIOS WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 65534)"
         " SELECT 'PROFESSOR ' || (x % 613) || ' DA CONCEIÇÃO', 1000000 + x % 613, 2024, 1 + x % 2,"
         " 'DISCIPLINA ' || (x % 389) || ' - INTRODUÇÃO À MATÉRIA', 2 + x % 6,"
         " printf('%02d:%02d:00', 7 + x % 15, (x % 4) * 10), printf('%02d:%02d:00', 7 + x % 15, 50),"
         " 'T' || (x % 211), substr('MVN', 1 + x % 3, 1), CASE WHEN x % 17 = 0 THEN NULL ELSE 'B-' || (x % 97) END"
         " FROM c;");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xls_benchmark DATABASE OUTPUT.XLS\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (!QFileInfo::exists(database))
        createDatabase(database);
    try {
        Connection connection;
        connection.open(QStringLiteral("Provider=SQLite;Data Source=") + database);
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        tabela.addSql(QStringLiteral("select * from HORARIOS"));
        tabela.open();
        ChosenFields fields;
        for (int f = 0; f < tabela.fieldCount(); ++f)
            fields.push_back({tabela.field(f).displayName(), f});
        const long before = peakKilobytes();
        NoProgress progress;
        QElapsedTimer timer;
        timer.start();
        sendToExcel(tabela, fields, output, progress, [](const QString&) { return true; });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cells = double(tabela.recordCount() + 1) * double(fields.size());
        std::printf("{\"rows\": %d, \"fields\": %zu, \"seconds\": %.4f, \"cells_per_second\": %.0f, "
                    "\"peak_kb_before\": %ld, \"peak_kb\": %ld, \"bytes\": %lld}\n",
                    tabela.recordCount(), fields.size(), seconds, cells / seconds, before, peakKilobytes(),
                    QFileInfo(output).size());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
