#pragma once

#include "FieldType.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class Dataset;

// One field of a dataset; its value is that of the dataset's current row.
class Field {
public:
    Field(Dataset* dataset, int index, FieldDef def);

    const QString& fieldName() const { return def_.name; }
    // The display label where one is set, else the field name.
    const QString& displayName() const { return label_.isEmpty() ? def_.name : label_; }
    void setDisplayLabel(const QString& label) { label_ = label; }
    FieldType dataType() const { return def_.type; }
    int size() const { return def_.size; }
    int index() const { return index_; }
    // Width in characters that a grid column gives the field.
    int displayWidth() const;

    // Current row; a null, or a dataset without rows, reads as empty text / null.
    bool isNull() const;
    QString asString() const;
    std::int64_t asInteger() const;  // 0 for null
    QVariant value() const;  // invalid QVariant for null

    Dataset& dataset() const { return *dataset_; }

private:
    Dataset* dataset_;
    int index_;
    FieldDef def_;
    QString label_;
};
