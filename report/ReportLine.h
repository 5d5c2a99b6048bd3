#pragma once

#include "LayoutRect.h"

#include <QString>

// A horizontal line drawn along the top or the bottom edge of its box.
class ReportLine {
public:
    enum class Position { Top, Bottom };

    ReportLine(QString name, Position position, double penWidthPt, LayoutRect box)
        : name_(std::move(name)), position_(position), penWidthPt_(penWidthPt), box_(box)
    {
    }

    const QString& name() const { return name_; }
    Position position() const { return position_; }
    double penWidthPt() const { return penWidthPt_; }
    const LayoutRect& box() const { return box_; }
    // Height of the drawn line in the band, in thousandths of a millimetre.
    int y() const { return position_ == Position::Top ? box_.top : box_.bottom(); }

private:
    QString name_;
    Position position_;
    double penWidthPt_;
    LayoutRect box_;
};
