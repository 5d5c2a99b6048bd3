/*
 * Lets the standard delegate draw the cell first and adds the line afterwards, so that neither
 * background nor selection covers it.
 */
#include "ColumnLineDelegate.h"

#include <QPainter>

ColumnLineDelegate::ColumnLineDelegate(QColor line, QObject* parent) : QStyledItemDelegate(parent), line_(line) {}

void ColumnLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(line_);
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}
