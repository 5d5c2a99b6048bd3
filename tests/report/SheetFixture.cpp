/*
 * Builds a small SQLite database in a temporary folder and points a dataset at it, so that report
 * tests run on known rows. The table is filled through a raw sqlite3 handle, which is closed
 * before the connection opens the same file. The dataset gets its statement and parameter but is
 * not opened here; that is left to the test or to the printing.
 */
#include "SheetFixture.h"

#include "DetailShading.h"
#include "Error.h"
#include "Report.h"
#include "TestSupport.h"

#include <sqlite3.h>

SheetFixture::SheetFixture(int rows, const QString& firstName)
    : horarios_(QStringLiteral("ADOQryHorarios"), &connection_), dsHorarios_(QStringLiteral("DSHorarios"), &horarios_)
{
    if (!dir_.isValid())
        throw Error(QStringLiteral("no temporary folder"));
    const QString path = dir_.filePath(QStringLiteral("school.sqlite"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw Error(QStringLiteral("cannot create %1").arg(path));
    // The 2025 row has ORDEM 0, so it would come out as the very first line if the year filter
    // failed.
    execSql(db, QStringLiteral("CREATE TABLE AULAS (ORDEM INTEGER, ANO_LET INTEGER, NOME_PESSOA TEXT, DESC_DISCIPLINA TEXT,"
                               " SIGLA_TURMA TEXT, HORA_INICIO TEXT, SIGLA_SALA TEXT);"
                               "INSERT INTO AULAS VALUES (0, 2025, 'DO ANO PASSADO', 'X', 'X', '00:00:00', 'X');"
                               "BEGIN;"));
    for (int r = 0; r < rows; ++r) {
        const QString n = r == 0 && !firstName.isEmpty() ? firstName : name(r);
        execSql(db, QStringLiteral("INSERT INTO AULAS VALUES (%1, 2026, '%2', 'DISCIPLINA %3', 'T%3', '07:30:00', 'S%3')")
                        .arg(r + 1)
                        .arg(n)
                        .arg(r + 1, 3, 10, QLatin1Char('0')));
    }
    // One transaction holds all the inserts; otherwise SQLite would commit row by row.
    execSql(db, QStringLiteral("COMMIT;"));
    sqlite3_close(db);
    connection_.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    horarios_.setSql({QStringLiteral("SELECT NOME_PESSOA, DESC_DISCIPLINA, SIGLA_TURMA, HORA_INICIO, SIGLA_SALA"),
                      QStringLiteral("FROM AULAS"), QStringLiteral("WHERE ANO_LET = :ANO"),
                      QStringLiteral("ORDER BY ORDEM")});
    horarios_.setParam(QStringLiteral("ANO"), 2026);
}

void installShading(Report& report)
{
    ReportRegion& region = report.region(QStringLiteral("ppRegion1"));
    report.band(QStringLiteral("ppDetailBand1")).setBeforePrint([&region] {
        // The region's own fill is the state: each line's colour follows from the one before.
        region.setFill(nextDetailFill(region.fill()));
    });
}
