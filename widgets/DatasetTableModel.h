#pragma once

#include "DataLink.h"
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <vector>

class DataSource;
class Dataset;

// A read-only table over a dataset's rows in memory: cells are read when shown,
// nothing is copied. Reset when the dataset opens, closes or resyncs; follows its
// current row (the row indicator, currentRowMoved()).
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Vertical header role: true for the dataset's current row.
    static constexpr int CurrentRowRole = Qt::UserRole + 1;

    explicit DatasetTableModel(QObject* parent = nullptr);
    ~DatasetTableModel() override;

    // The source must outlive the model, or be replaced (setDataSource(nullptr)) first.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return link_.dataSource(); }
    Dataset* dataset() const { return link_.dataset(); }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    int currentRow() const { return current_; }  // -1 without rows

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void currentRowMoved(int row);
    void columnsResolved();  // fields looked up again: widths may change

private:
    void datasetEvent(DatasetEvent event);
    void resolveFields();
    void followCurrentRow();

    DataLink link_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    std::vector<bool> numeric_;
    int rows_ = 0;
    int current_ = -1;
};
