#pragma once

#include "Backend.h"
#include "Cursor.h"

#include <optional>
#include <sqlext.h>
#include <string>
#include <vector>

// The result of one ODBC statement, read a row at a time with SQLGetData.
class OdbcCursor : public Cursor {
public:
    explicit OdbcCursor(SQLHSTMT stmt);  // takes ownership
    ~OdbcCursor() override;
    OdbcCursor(const OdbcCursor&) = delete;
    OdbcCursor& operator=(const OdbcCursor&) = delete;

    // Binds one parameter per ? marker, with its type (NULL when unset), and runs the statement; throws Error.
    void run(const QString& sql, const BoundParams& params);

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_[size_t(column)].name; }
    FieldDef columnDef(int column) const override { return columns_[size_t(column)].def; }
    bool step() override;  // throws Error
    Kind kind(int column) override;
    std::int64_t integer(int column) override { return columns_[size_t(column)].integer; }
    double real(int column) override { return columns_[size_t(column)].real; }
    std::string_view text(int column) override;

private:
    struct Column {
        QString name;
        FieldDef def;
        SQLSMALLINT cType = SQL_C_CHAR;
        bool decimal = false;  // numeric/decimal, read as text
        bool exact = false;  // a decimal text read whole into `integer`
        std::string buffer;  // text as read, or an integer or real formatted on demand
        size_t length = 0;
        bool null = true;
        std::int64_t integer = 0;
        double real = 0;
    };

    void describe();
    void read(size_t column);
    void readText(Column& column, SQLUSMALLINT number);

    SQLHSTMT stmt_;
    std::vector<Column> columns_;
    // Bound parameter buffers: one value of the parameter's C type each.
    struct ParamBuffer {
        SQLINTEGER integer = 0;
        SQLSMALLINT small = 0;
        SQLCHAR byte = 0;
        SQLLEN indicator = SQL_NULL_DATA;
    };
    std::vector<ParamBuffer> params_;
};
