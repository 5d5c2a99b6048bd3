#pragma once

#include <QString>
#include <QStringList>

// What a reader we did not write makes of a workbook's first sheet.
struct ReadWorkbook {
    QString fault;  // empty when the reader took the file without a complaint
    QStringList sheets;  // sheet names
    // One line per non-empty cell in row order: "B2 number 42", "A1 text \"NOME\" bold".
    QStringList cells;
};

// The line ReadWorkbook::cells holds for a cell.
QString textCell(int row, int column, const QString& text, bool bold = false);
QString numberCell(int row, int column, double value);

// python3-xlrd with formatting_info; bold is a font of weight 700 that also sets the old bold flag.
ReadWorkbook readWithXlrd(const QString& path);
// gnumeric's ssconvert to its XML format; any warning it prints is a fault.
ReadWorkbook readWithGnumeric(const QString& path);
