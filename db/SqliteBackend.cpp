/*
 * Opens an existing database file and runs statements on it, each returned as a cursor whose first
 * step is already taken. The T-SQL functions are registered on opening because SQLite resolves
 * function names when it prepares a statement.
 */
#include "SqliteBackend.h"

#include "Error.h"
#include "SqliteCursor.h"
#include "TsqlFunctions.h"

#include <QFileInfo>
#include <sqlite3.h>

SqliteBackend::SqliteBackend(const QString& path)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("SQLite: nenhum arquivo de banco de dados foi indicado (Data Source)"));
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("SQLite: o arquivo de banco de dados %1 não foi encontrado").arg(path));
    // One thread uses the connection, so it needs no mutex of its own. Large sorts (the
    // timetable's ORDER BY) may use SQLite's own helper threads.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        registerTsqlFunctions(db_);
        sqlite3_exec(db_, "PRAGMA threads = 4", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite leaves the
        // handle null only when it could not allocate one.
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(QStringLiteral("SQLite: não foi possível abrir %1: %2").arg(path, msg));
    }
}

SqliteBackend::~SqliteBackend()
{
    // SQLite refuses to close a connection with unfinalized statements, so the cursors must be
    // destroyed first.
    sqlite3_close(db_);
}

std::unique_ptr<Cursor> SqliteBackend::execute(const QString& sql, const BoundParams& params)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db_)));
    // Text holding only spaces or comments prepares without error but yields no statement.
    if (!stmt)
        throw Error(QStringLiteral("SQLite: instrução vazia"));
    // The cursor owns the statement from here on, so an error thrown by start() still finalizes
    // it.
    auto cursor = std::make_unique<SqliteCursor>(stmt);
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (!name)
            continue;
        // Drops the prefix character and upper-cases the rest, so ':id' looks up 'ID'; names in
        // params must be upper-case to match. A parameter without a name, match or value stays
        // unbound, which SQLite reads as NULL.
        const QString key = QString::fromUtf8(name + 1).toUpper();
        for (const BoundParam& p : params) {
            if (p.name == key) {
                if (p.value)
                    sqlite3_bind_int64(stmt, i, *p.value);
                break;
            }
        }
    }
    cursor->start();
    return cursor;
}
