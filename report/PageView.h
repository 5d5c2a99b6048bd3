#pragma once

#include "PagePainter.h"

#include <QWidget>

class Report;
class ReportRun;

// Shows one page of a run at a zoom factor, painting it anew on each paint event:
// no page is kept as an image.
class PageView : public QWidget {
    Q_OBJECT

public:
    PageView(const Report& report, const ReportRun& run, QWidget* parent = nullptr);

    int page() const { return page_; }
    void setPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // The paper at 100 %, in the widget's units.
    QSizeF paperSize() const { return painter_.paperSize(); }
    // The grey border around the page, in pixels.
    static constexpr int kBorder = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PagePainter painter_;
    int page_ = 0;
    double zoom_ = 1.0;
};
