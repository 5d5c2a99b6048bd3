/*
 * Reads one column of a dataset at whichever row is current. A Field keeps no cell data: each read
 * asks the dataset for its row number and then for the cell at that row and index_, so results
 * change as the dataset moves. A negative row number means there is no current row.
 */
#include "Field.h"

#include "Dataset.h"

#include <charconv>

Field::Field(Dataset* dataset, int index, FieldDef def) : dataset_(dataset), index_(index), def_(std::move(def)) {}

int Field::displayWidth() const
{
    switch (def_.type) {
    case FieldType::String:
        // A string without a declared size gets 20 characters.
        return def_.size > 0 ? def_.size : 20;
    case FieldType::Integer:
        return 10;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Word:
        return 5;
    case FieldType::LargeInt:
        return 15;
    case FieldType::Float:
        return 10;
    case FieldType::DateTime:
        return 18;
    }
    return 10;
}

bool Field::isNull() const
{
    const int row = dataset_->recNo();
    return row < 0 || dataset_->isNull(row, index_);
}

QString Field::asString() const
{
    const int row = dataset_->recNo();
    return row < 0 ? QString() : dataset_->text(row, index_);
}

// Integer cells hold the decimal text the fetch wrote: read straight from it.
std::int64_t Field::asInteger() const
{
    if (isNull())
        return 0;
    // The null check above also keeps a negative row from reaching utf8. Parsing stops at the
    // first character that is not part of an integer, and value stays 0 if there is no number or
    // it exceeds 64 bits.
    const std::string_view text = dataset_->utf8(dataset_->recNo(), index_);
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    const QString s = asString();
    switch (def_.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::LargeInt:
        return s.toLongLong();
    case FieldType::Float:
        return s.toDouble();
    case FieldType::String:
    case FieldType::DateTime:
        return s;
    }
    return s;
}
