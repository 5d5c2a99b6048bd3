#pragma once

#include "Backend.h"

#include <QString>

struct sqlite3;

// An SQLite database file, opened read-only, with the T-SQL functions registered.
class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(const QString& path);  // throws Error
    ~SqliteBackend() override;
    std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params) override;

private:
    sqlite3* db_ = nullptr;
};
