#pragma once

#include <QString>

// Checks on values written into statement text.
namespace SplicedValue {

// The text of an integer key, as it goes into a statement: decimal digits with an
// optional leading minus sign. Anything else throws Error naming the filter.
QString code(const QString& text, const QString& filter);

// A comma-separated list of codes (ListaDepartamentos); each item as code().
QString codeList(const QString& text, const QString& filter);

// A text key as a single-quoted literal, with quotes inside it doubled.
QString quoted(const QString& text);

}  // namespace SplicedValue
