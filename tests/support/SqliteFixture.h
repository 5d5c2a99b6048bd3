#pragma once

#include "Connection.h"

#include <QString>
#include <QTemporaryDir>

// A SQLite database built for one test from SQL text, and a connection to it.
class SqliteFixture {
public:
    explicit SqliteFixture(const char* sql);

    Connection& connection() { return connection_; }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    Connection connection_;
};
