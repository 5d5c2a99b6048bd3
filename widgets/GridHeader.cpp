/*
 * Paints grid header sections by hand instead of through the style. paintSection() lays down the
 * blank section with paintBlank(), then adds either the column title or the current-row arrow,
 * which it asks the model for on each paint.
 */
#include "GridHeader.h"

#include "DatasetTableModel.h"

#include <QPainter>
#include <QPolygon>

GridHeader::GridHeader(Qt::Orientation orientation, QColor background, QWidget* parent)
    : QHeaderView(orientation, parent), background_(background), edge_(background.darker(140))
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void GridHeader::paintBlank(QPainter* painter, const QRect& rect) const
{
    // Lines go on the right and bottom edges alone, so neighbouring sections are parted by a
    // single line.
    painter->fillRect(rect, background_);
    painter->setPen(edge_);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    painter->save();
    paintBlank(painter, rect);
    if (orientation() == Qt::Horizontal) {
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    } else if (model()->headerData(logicalIndex, Qt::Vertical, DatasetTableModel::CurrentRowRole).toBool()) {
        // In a section 12 wide and 20 high, min(10, 8) gives 8 and | 1 makes it 9: the arrow
        // reaches 4 pixels above and below the middle and 4 to the right, starting 2 left of the
        // centre.
        const int h = std::max(3, std::min(rect.height() / 2, rect.width() - 4)) | 1;  // odd: a sharp tip
        const int x = rect.center().x() - h / 4;
        const int y = rect.center().y();
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(QPolygon({QPoint(x, y - h / 2), QPoint(x + h / 2, y), QPoint(x, y + h / 2)}));
    }
    painter->restore();
}
