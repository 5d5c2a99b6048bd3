/*
 * Paints a vertical header as usual, then adds a black triangle pointing right on the section the
 * model marks as current.
 */
#include "RowIndicatorHeader.h"

#include "DatasetTableModel.h"

#include <QPainter>
#include <QPolygon>

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!model() || !model()->headerData(logicalIndex, Qt::Vertical, DatasetTableModel::CurrentRowRole).toBool())
        return;
    // Height is limited by half the section and by its width less 4: a section 17 wide and 20 high
    // gives min(10, 13) = 10, made 11, so the tip lies 5 from the base.
    const int h = std::min(rect.height() / 2, rect.width() - 4) | 1;  // odd, so the tip is sharp
    const int x = rect.center().x() - h / 4;
    const int y = rect.center().y();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(QPolygon({QPoint(x, y - h / 2), QPoint(x + h / 2, y), QPoint(x, y + h / 2)}));
    painter->restore();
}
