#pragma once

#include <QColor>
#include <QHeaderView>

// A data grid's title row or indicator column, painted flat in one colour: the
// titles in the header's font and text colour, and on the indicator column an arrow
// on the section the model marks as the current row (DatasetTableModel::CurrentRowRole).
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    GridHeader(Qt::Orientation orientation, QColor background, QWidget* parent = nullptr);

    // Paints a bare section in the header colours (the grid's corner).
    void paintBlank(QPainter* painter, const QRect& rect) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor background_;
    QColor edge_;
};
