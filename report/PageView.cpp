/*
 * Draws one page as a sheet of paper on a dark ground. The layout is compiled once at 100 %, and
 * paintEvent scales the painter to the zoom.
 */
#include "PageView.h"

#include "PreviewFit.h"

#include <QPaintEvent>
#include <QPainter>

PageView::PageView(const Report& report, const ReportRun& run, QWidget* parent)
    : QWidget(parent), painter_(report, run, DeviceScale(logicalDpiX(), logicalDpiY()))
{
    setAutoFillBackground(false);
    // Promises that paintEvent covers the whole exposed area, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setZoom(1.0);
}

void PageView::setPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    update();
}

void PageView::setZoom(double zoom)
{
    const QSize size = PreviewFit::viewSize(painter_.paperSize(), zoom, kBorder);
    // The constructor passes the zoom already held, so the size is compared too, or it would never
    // be set.
    if (zoom == zoom_ && size == this->size())
        return;
    zoom_ = zoom;
    setFixedSize(size);
    update();
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Dark));
    const QRectF paper(QPointF(kBorder, kBorder), painter_.paperSize() * zoom_);
    p.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
    p.fillRect(paper, Qt::white);
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    p.scale(zoom_, zoom_);
    p.setRenderHint(QPainter::TextAntialiasing);
    painter_.paint(p, page_);
}
