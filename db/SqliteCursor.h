#pragma once

#include "Cursor.h"

struct sqlite3_stmt;

class SqliteCursor : public Cursor {
public:
    explicit SqliteCursor(sqlite3_stmt* stmt);  // takes ownership; already bound
    ~SqliteCursor() override;
    int columnCount() const override { return columns_; }
    QString columnName(int column) const override;
    FieldDef columnDef(int column) const override;
    bool step() override;  // throws Error
    Kind kind(int column) override;
    std::int64_t integer(int column) override;
    double real(int column) override;
    std::string_view text(int column) override;

    // Steps to the first row at once, so that errors surface when the statement runs.
    void start();

private:
    sqlite3_stmt* stmt_;
    int columns_;
    int pending_ = -1;  // result code of a step taken by start()
};
