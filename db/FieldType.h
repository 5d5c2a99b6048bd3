#pragma once

#include <QString>

// Field types as the dataset holds them.
enum class FieldType {
    Integer,  // 32-bit signed
    SmallInt,  // 16-bit signed
    Word,  // a byte column, held as 16-bit unsigned
    LargeInt,  // 64-bit signed (an undeclared integer column)
    Float,
    String,  // text(n), cut to n characters
    DateTime,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;  // characters, for String
};

inline bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Word || t == FieldType::LargeInt
           || t == FieldType::Float;
}
