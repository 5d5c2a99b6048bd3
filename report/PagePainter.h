#pragma once

#include "DeviceScale.h"
#include "ReportFont.h"

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;
class Report;
class ReportBand;
class ReportLine;
class ReportRun;

// Paints the pages of one run. The layout is converted to device units once, when the
// painter is made; the captions and visibility of the labels are read then too.
class PagePainter {
public:
    PagePainter(const Report& report, const ReportRun& run, const DeviceScale& scale);

    // The paper in device units.
    QSizeF paperSize() const { return paper_; }
    // Paints one page (0-based) with the painter's origin at the paper's top left corner.
    void paint(QPainter& painter, int page) const;

private:
    struct Label {
        QRectF box;
        int font;
        QString caption;
    };
    struct DataText {
        QRectF box;  // from the top of the band
        int font;
        int field;
    };
    struct Line {
        QLineF line;  // along the middle of the pen
        double width;
    };
    struct Region {
        QRectF box;  // from the top of the band
        int index;  // within the detail band
        std::vector<DataText> texts;
        std::vector<Line> lines;
    };
    struct Band {
        double height = 0;
        std::vector<Label> labels;
        std::vector<Line> lines;
        std::vector<Region> regions;
    };

    Band compile(const ReportBand& band, bool detail);
    int fontIndex(const ReportFont& font);
    Line compileLine(const ReportLine& line) const;
    static void paintLine(QPainter& painter, const Line& line, double y);
    void paintBand(QPainter& painter, const Band& band, double top, int row) const;

    const ReportRun& run_;
    DeviceScale scale_;
    QSizeF paper_;
    double left_;
    double top_;
    double footerTop_;
    std::vector<QFont> fonts_;
    std::vector<ReportFont> fontKeys_;
    Band header_;
    Band detail_;
    Band footer_;
};
