#pragma once

#include <QHeaderView>

// The indicator column at a grid's left: an arrow on the section whose model header
// data says it is the current row (DatasetTableModel::CurrentRowRole).
class RowIndicatorHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit RowIndicatorHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
