/*
 * Builds the database file with SQLite itself, closes it, then opens the connection under test.
 */
#include "SqliteFixture.h"

#include "Error.h"

#include <sqlite3.h>

// Members are destroyed in reverse order: connection, server, then folder.
SqliteFixture::SqliteFixture(const char* sql) : path_(dir_.filePath(QStringLiteral("fixture.sqlite")))
{
    if (!dir_.isValid())
        throw Error(QStringLiteral("no temporary folder"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
        throw Error(QStringLiteral("cannot create %1").arg(path_));
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // Copied before sqlite3_free() releases it, so the error can be thrown after the database is
    // closed.
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw Error(text);
    if (onTdsBackend()) {
        server_ = startFixtureServer(path_);
        connection_.open(fixtureServerConnectionString(*server_));
    } else {
        connection_.open(QStringLiteral("Provider=SQLite;Data Source=") + path_);
    }
}
