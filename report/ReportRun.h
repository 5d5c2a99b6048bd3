#pragma once

#include "DataPipeline.h"
#include "Pagination.h"

#include <QRgb>
#include <vector>

class Report;

// One run of a report: the pipeline opened, the rows paginated, and for each detail line
// printed the fills its regions had when the line was printed.
class ReportRun {
public:
    // Opens the pipeline; a failing open throws and nothing is printed.
    explicit ReportRun(Report& report);

    const Pagination& pagination() const { return pagination_; }
    const DataPipeline& pipeline() const { return pipeline_; }

    // Prints the detail band for the rows in order: its before-print event, then the fills
    // of its regions are kept for the painter.
    void printDetails(int firstRow, int count);
    // The fill the region (index within the detail band) had when the row was printed.
    QRgb fill(int region, int row) const { return fills_[size_t(row) * size_t(regionCount_) + size_t(region)]; }

private:
    Report& report_;
    DataPipeline pipeline_;
    Pagination pagination_;
    int regionCount_;
    std::vector<QRgb> fills_;
};
