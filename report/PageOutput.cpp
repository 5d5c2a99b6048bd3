#include "PageOutput.h"

#include "Error.h"
#include "PagePainter.h"
#include "Report.h"
#include "ReportRun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

void applyPageSetup(const Report& report, QPagedPaintDevice& device)
{
    const PageSetup& s = report.pageSetup();
    const QSizeF portrait(std::min(s.paperWidth, s.paperHeight) / 1000.0, std::max(s.paperWidth, s.paperHeight) / 1000.0);
    const QPageSize size(portrait, QPageSize::Millimeter, s.paperName, QPageSize::FuzzyMatch);
    const auto orientation = s.paperWidth > s.paperHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Size and orientation apart from the margins: a printer may refuse margins of zero,
    // and with a full-page origin they do not move what is printed.
    device.setPageSize(size);
    device.setPageOrientation(orientation);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void printPages(Report& report, QPagedPaintDevice& device, int first, int last)
{
    ReportRun run(report);
    const int pages = run.pagination().pageCount();
    first = std::clamp(first, 0, pages - 1);
    last = last < 0 ? pages - 1 : std::clamp(last, first, pages - 1);

    const PageRows from = run.pagination().rows(first);
    const PageRows to = run.pagination().rows(last);
    run.printDetails(from.first, to.first + to.count - from.first);

    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão"));
    const PagePainter pagePainter(report, run, DeviceScale(device.logicalDpiX(), device.logicalDpiY()));
    for (int page = first; page <= last; ++page) {
        if (page > first && !device.newPage())
            throw Error(QStringLiteral("Não foi possível iniciar uma nova página"));
        pagePainter.paint(painter, page);
    }
    if (!painter.end())
        throw Error(QStringLiteral("Não foi possível concluir a impressão"));
}
