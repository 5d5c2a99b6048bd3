#pragma once

#include "Cursor.h"
#include "FieldType.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A named integer parameter; an unset value is bound as a typed NULL.
struct BoundParam {
    QString name;  // upper case, without the colon
    std::optional<std::int64_t> value;
    FieldType type = FieldType::Integer;  // Integer, SmallInt, or Word for a byte; the value fits it
};
using BoundParams = std::vector<BoundParam>;

// One open database session.
class Backend {
public:
    virtual ~Backend() = default;
    // Runs a query; throws Error with the provider's text, ConnectionLost when the link is gone.
    virtual std::unique_ptr<Cursor> execute(const QString& sql, const BoundParams& params) = 0;
};
