#pragma once

#include "FieldType.h"

#include <QString>
#include <cstdint>
#include <string_view>

// Forward-only result of one statement, as a back end delivers it.
// Texts are UTF-8 and valid until the next step().
class Cursor {
public:
    enum class Kind { Null, Integer, Float, Text };

    virtual ~Cursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column's type and size as the database declares them (String, 0 when unknown).
    virtual FieldDef columnDef(int column) const = 0;
    // Moves to the next row; false after the last one.
    virtual bool step() = 0;
    virtual Kind kind(int column) = 0;
    virtual std::int64_t integer(int column) = 0;
    virtual double real(int column) = 0;
    virtual std::string_view text(int column) = 0;
};
