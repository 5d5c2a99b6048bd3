/*
 * Puts the pages of a run on a paged device. A page range is clamped to the run, then one
 * PagePainter, scaled to the device's resolution, paints page after page. printPages makes its own
 * run and prints the detail band for the rows it needs first; writeRunPdf takes a finished run and
 * builds the PDF in memory before the file is written.
 */
#include "PageOutput.h"

#include "AtomicFile.h"
#include "Error.h"
#include "PagePainter.h"
#include "Report.h"
#include "ReportRun.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

void applyPageSetup(const Report& report, QPagedPaintDevice& device)
{
    const PageSetup& s = report.pageSetup();
    // QPageSize wants the portrait form, short side first, and the orientation turns it: 297000 by
    // 210000 becomes 210 x 297 mm, Landscape.
    const QSizeF portrait(std::min(s.paperWidth, s.paperHeight) / 1000.0, std::max(s.paperWidth, s.paperHeight) / 1000.0);
    const QPageSize size(portrait, QPageSize::Millimeter, s.paperName, QPageSize::FuzzyMatch);
    const auto orientation = s.paperWidth > s.paperHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Size and orientation apart from the margins: a printer may refuse margins of zero,
    // and with a full-page origin they do not move what is printed.
    device.setPageSize(size);
    device.setPageOrientation(orientation);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

struct PageRange {
    int first;
    int last;
};

// A negative last means the final page, and last never falls below first: of 5 pages, 3..1 gives
// 3..3. Needs a page count of at least one.
PageRange clampedRange(const Pagination& pagination, int first, int last)
{
    const int pages = pagination.pageCount();
    first = std::clamp(first, 0, pages - 1);
    return {first, last < 0 ? pages - 1 : std::clamp(last, first, pages - 1)};
}

}  // namespace

void paintRun(const Report& report, const ReportRun& run, QPagedPaintDevice& device, int first, int last)
{
    const PageRange range = clampedRange(run.pagination(), first, last);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão"));
    const PagePainter pagePainter(report, run, DeviceScale(device.logicalDpiX(), device.logicalDpiY()));
    for (int page = range.first; page <= range.last; ++page) {
        // The painter begins on a page already, so a new one is asked for before each page but the
        // first.
        if (page > range.first && !device.newPage())
            throw Error(QStringLiteral("Não foi possível iniciar uma nova página"));
        pagePainter.paint(painter, page);
    }
    if (!painter.end())
        throw Error(QStringLiteral("Não foi possível concluir a impressão"));
}

void printPages(Report& report, QPagedPaintDevice& device, int first, int last)
{
    ReportRun run(report);
    const PageRange range = clampedRange(run.pagination(), first, last);
    const PageRows from = run.pagination().rows(range.first);
    const PageRows to = run.pagination().rows(range.last);
    // The rows of neighbouring pages are contiguous: with 20 a page, pages 1..2 need 40 + 20 - 20
    // = 40 rows from row 20.
    run.printDetails(from.first, to.first + to.count - from.first);
    paintRun(report, run, device, range.first, range.last);
}

void writeRunPdf(const Report& report, const ReportRun& run, const QString& path)
{
    AtomicFile file(path);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The block ends the writer before the buffer is read below.
        QPdfWriter writer(&pdf);
        writer.setTitle(report.pageSetup().printJobName);
        writer.setCreator(QStringLiteral("Velunda"));
        applyPageSetup(report, writer);
        paintRun(report, run, writer);
    }
    file.write(pdf.data().constData(), std::size_t(pdf.data().size()));
    file.commit();
}
