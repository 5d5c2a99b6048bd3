#pragma once

#include "LayoutRect.h"
#include "ReportFont.h"

#include <QString>

// A data text: the text of one field of the current row, left-aligned on one line
// in a box of fixed width, cut at the box's right edge.
class ReportDBText {
public:
    ReportDBText(QString name, QString fieldName, ReportFont font, LayoutRect box)
        : name_(std::move(name)), fieldName_(std::move(fieldName)), font_(std::move(font)), box_(box)
    {
    }

    const QString& name() const { return name_; }
    const QString& fieldName() const { return fieldName_; }
    const ReportFont& font() const { return font_; }
    const LayoutRect& box() const { return box_; }

private:
    QString name_;
    QString fieldName_;
    ReportFont font_;
    LayoutRect box_;
};
