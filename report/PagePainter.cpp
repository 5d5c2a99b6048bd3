/*
 * Compiles the report's three bands into device units once, then paints them for each page asked
 * for. Compiling resolves fonts and field names to indexes, so painting a row needs just its
 * number: the text comes from the run's pipeline and the region's background from the run's fills.
 * Vertical places are kept from the top of the band and shifted when the band is painted.
 */
#include "PagePainter.h"

#include "Report.h"
#include "ReportRun.h"

#include <QPainter>

namespace {

// Arial is not shipped on our systems; Liberation Sans has the same metrics.
QFont deviceFont(const ReportFont& f)
{
    QFont font;
    font.setFamilies({f.family, QStringLiteral("Liberation Sans")});
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// A label's box has no width, so its caption must be free to run past it; a data text is clipped
// to its box.
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
constexpr int kDataTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

}  // namespace

PagePainter::PagePainter(const Report& report, const ReportRun& run, const DeviceScale& scale) : run_(run), scale_(scale)
{
    const PageSetup& page = report.pageSetup();
    paper_ = QSizeF(scale_.x(page.paperWidth), scale_.y(page.paperHeight));
    left_ = page.marginLeft;
    top_ = page.marginTop;
    // Measured from the bottom of the paper, so the footer stays put on a page with few rows.
    footerTop_ = page.paperHeight - page.marginBottom - report.footerBand().height();
    // compile() uses left_ and scale_, so both must be set before this.
    header_ = compile(report.headerBand(), false);
    detail_ = compile(report.detailBand(), true);
    footer_ = compile(report.footerBand(), false);
}

// Finds an equal font or adds it. fontKeys_ and fonts_ grow together, so one index serves both.
int PagePainter::fontIndex(const ReportFont& font)
{
    for (size_t i = 0; i < fontKeys_.size(); ++i) {
        const ReportFont& k = fontKeys_[i];
        if (k.family == font.family && k.pointSize == font.pointSize && k.bold == font.bold)
            return int(i);
    }
    fontKeys_.push_back(font);
    fonts_.push_back(deviceFont(font));
    return int(fonts_.size()) - 1;
}

PagePainter::Line PagePainter::compileLine(const ReportLine& line) const
{
    // Points to thousandths of a millimetre: 1 pt is about 353.
    const double pen = line.penWidthPt() * 25400.0 / 72.0;
    const LayoutRect& b = line.box();
    // Half a pen inwards from the edge, so the whole stroke lies within the box.
    const double middle = line.position() == ReportLine::Position::Top ? b.top + pen / 2 : b.bottom() - pen / 2;
    return {QLineF(scale_.x(left_ + b.left), scale_.y(middle), scale_.x(left_ + b.right()), scale_.y(middle)),
            scale_.y(pen)};
}

// Leaves its pen set on the painter; it is black, so text painted afterwards keeps its colour.
void PagePainter::paintLine(QPainter& painter, const Line& line, double y)
{
    painter.setPen(QPen(Qt::black, line.width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line.line.translated(0, y));
}

PagePainter::Band PagePainter::compile(const ReportBand& band, bool detail)
{
    Band out;
    out.height = band.height();
    const auto box = [this](const LayoutRect& r) { return scale_.rect(r, left_, 0); };
    for (const ReportLabel& l : band.labels()) {
        if (!l.isVisible())
            continue;
        const LayoutRect r{l.left(), l.top(), 0, l.height()};
        out.labels.push_back({box(r), fontIndex(l.font()), l.caption()});
    }
    for (const ReportLine& l : band.lines())
        out.lines.push_back(compileLine(l));
    if (!detail)
        return out;  // regions and their data texts print with a row: detail band only
    // Counts regions in band order; paintBand asks the run for a fill by this number.
    int index = 0;
    for (const ReportRegion& g : band.regions()) {
        Region region{box(g.box()), index++, {}, {}};
        for (const ReportDBText& t : g.texts())
            region.texts.push_back({box(t.box()), fontIndex(t.font()), run_.pipeline().fieldIndex(t.fieldName())});
        for (const ReportLine& l : g.lines())
            region.lines.push_back(compileLine(l));
        out.regions.push_back(std::move(region));
    }
    return out;
}

void PagePainter::paintBand(QPainter& painter, const Band& band, double top, int row) const
{
    const double y = scale_.y(top);
    for (const Region& region : band.regions) {
        // The fill goes first, or it would cover the region's texts and lines.
        painter.fillRect(region.box.translated(0, y), QColor::fromRgb(run_.fill(region.index, row)));
        for (const DataText& t : region.texts) {
            painter.setFont(fonts_[size_t(t.font)]);
            painter.drawText(t.box.translated(0, y), kDataTextFlags, run_.pipeline().text(row, t.field));
        }
        for (const Line& l : region.lines)
            paintLine(painter, l, y);
    }
    for (const Label& l : band.labels) {
        painter.setFont(fonts_[size_t(l.font)]);
        painter.drawText(l.box.translated(0, y), kLabelFlags, l.caption);
    }
    for (const Line& l : band.lines)
        paintLine(painter, l, y);
}

void PagePainter::paint(QPainter& painter, int page) const
{
    const PageRows rows = run_.pagination().rows(page);
    if (rows.count == 0)
        return;  // the blank page of a report without rows
    painter.save();
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Header and footer are compiled without regions, so the row of -1 is never looked up.
    paintBand(painter, header_, top_, -1);
    double y = top_ + header_.height;
    for (int row = rows.first; row < rows.first + rows.count; ++row) {
        paintBand(painter, detail_, y, row);
        y += detail_.height;
    }
    paintBand(painter, footer_, footerTop_, -1);
    painter.restore();
}
