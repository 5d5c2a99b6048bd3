/*
 * Opens a report's data pipeline, splits its rows into pages by the height the bands leave, and
 * records the detail regions' fills per row. A row not yet printed reads as white.
 */
#include "ReportRun.h"

#include "Report.h"

namespace {

Pagination paginate(const Report& report, const DataPipeline& pipeline)
{
    const int lines = Pagination::linesPerPage(report.pageSetup().printableHeight(), report.headerBand().height(),
                                               report.footerBand().height(), report.detailBand().height());
    return Pagination(pipeline.rowCount(), lines);
}

DataPipeline openPipeline(Report& report)
{
    DataPipeline pipeline(report.dataSource());
    pipeline.open();
    return pipeline;
}

}  // namespace

// Members initialise in declaration order, so the pipeline is open before its rows are counted for
// pages and fills.
ReportRun::ReportRun(Report& report)
    : report_(report),
      pipeline_(openPipeline(report)),
      pagination_(paginate(report, pipeline_)),
      regionCount_(int(report.detailBand().regions().size())),
      fills_(size_t(pipeline_.rowCount()) * size_t(regionCount_), qRgb(255, 255, 255))
{
}

void ReportRun::printDetails(int firstRow, int count)
{
    const ReportBand& detail = report_.detailBand();
    pipeline_.walk(firstRow, count, [&](int row) {
        // The event runs first because it may change the fills; with 3 regions, row 2 takes slots
        // 6 to 8.
        detail.beforePrint();
        for (int r = 0; r < regionCount_; ++r)
            fills_[size_t(row) * size_t(regionCount_) + size_t(r)] = detail.regions()[size_t(r)].fill().rgb();
    });
}
