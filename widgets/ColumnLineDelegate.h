#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints a cell as usual plus a line along its right edge: vertical lines between a
// grid's columns and none between its rows.
class ColumnLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ColumnLineDelegate(QColor line, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor line_;
};
