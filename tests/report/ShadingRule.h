#pragma once

#include "Report.h"

// The main window's rule for the detail band, as a stand-in for engine tests: white and
// light grey in turn, on the region's current fill.
inline void installShading(Report& report)
{
    ReportRegion& region = report.region(QStringLiteral("ppRegion1"));
    report.band(QStringLiteral("ppDetailBand1")).setBeforePrint([&region] {
        region.setFill(region.fill().rgb() == qRgb(255, 255, 255) ? QColor(244, 244, 244) : QColor(Qt::white));
    });
}
