#pragma once

#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportRegion.h"

#include <QString>
#include <deque>
#include <functional>

// A band of the report: a height and the objects printed in it.
// Objects live in deques so references to them stay valid as objects are added.
class ReportBand {
public:
    ReportBand(QString name, int height) : name_(std::move(name)), height_(height) {}

    const QString& name() const { return name_; }
    int height() const { return height_; }

    ReportLabel& addLabel(ReportLabel label) { return labels_.emplace_back(std::move(label)); }
    ReportLine& addLine(ReportLine line) { return lines_.emplace_back(std::move(line)); }
    ReportRegion& addRegion(ReportRegion region) { return regions_.emplace_back(std::move(region)); }
    const std::deque<ReportLabel>& labels() const { return labels_; }
    std::deque<ReportLabel>& labels() { return labels_; }
    const std::deque<ReportLine>& lines() const { return lines_; }
    const std::deque<ReportRegion>& regions() const { return regions_; }
    std::deque<ReportRegion>& regions() { return regions_; }

    // Called each time the band is about to be printed.
    using BeforePrint = std::function<void()>;
    void setBeforePrint(BeforePrint handler) { beforePrint_ = std::move(handler); }
    void beforePrint() const
    {
        if (beforePrint_)
            beforePrint_();
    }

private:
    QString name_;
    int height_;
    std::deque<ReportLabel> labels_;
    std::deque<ReportLine> lines_;
    std::deque<ReportRegion> regions_;
    BeforePrint beforePrint_;
};
