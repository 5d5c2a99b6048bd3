#pragma once

#include "Connection.h"
#include "TdsServer.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A SQLite database built for one test from SQL text, and a connection to it: directly, or
// through FreeTDS on a TdsServer of its own when the tests run on that back end.
class SqliteFixture {
public:
    explicit SqliteFixture(const char* sql);

    Connection& connection() { return connection_; }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<TdsServer> server_;
    Connection connection_;
};
