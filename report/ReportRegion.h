#pragma once

#include "LayoutRect.h"
#include "ReportDBText.h"
#include "ReportLine.h"

#include <QColor>
#include <QString>
#include <vector>

// A borderless region filled with a solid colour, holding data texts and lines.
// Its fill may change while the report runs (in a band's before-print event).
class ReportRegion {
public:
    ReportRegion(QString name, LayoutRect box) : name_(std::move(name)), box_(box) {}

    const QString& name() const { return name_; }
    const LayoutRect& box() const { return box_; }
    const QColor& fill() const { return fill_; }
    void setFill(const QColor& fill) { fill_ = fill; }

    void addText(ReportDBText text) { texts_.push_back(std::move(text)); }
    void addLine(ReportLine line) { lines_.push_back(std::move(line)); }
    const std::vector<ReportDBText>& texts() const { return texts_; }
    const std::vector<ReportLine>& lines() const { return lines_; }

private:
    QString name_;
    LayoutRect box_;
    QColor fill_ = Qt::white;
    std::vector<ReportDBText> texts_;
    std::vector<ReportLine> lines_;
};
