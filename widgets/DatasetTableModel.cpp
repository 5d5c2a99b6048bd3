/*
 * Presents a dataset to Qt's views through a cached row count, current row and column-to-field
 * table. Dataset events arrive through link_ at datasetEvent(): a scroll just moves the
 * current-row mark, while other events reset the model and rebuild the caches. A new source or
 * column list takes the same reset path. Cell text is not cached; data() asks the dataset for it
 * by row and field index.
 */
#include "DatasetTableModel.h"

#include "Dataset.h"
#include "PlantedSlowdown.h"

DatasetTableModel::DatasetTableModel(QObject* parent)
    : QAbstractTableModel(parent), link_([this](DatasetEvent e) { datasetEvent(e); })
{
}

DatasetTableModel::~DatasetTableModel() = default;

void DatasetTableModel::setDataSource(DataSource* source)
{
    link_.setDataSource(source);
    datasetEvent(DatasetEvent::Resynced);
}

void DatasetTableModel::setColumns(std::vector<GridColumn> columns)
{
    columns_ = std::move(columns);
    datasetEvent(DatasetEvent::Resynced);
}

void DatasetTableModel::datasetEvent(DatasetEvent event)
{
    if (event == DatasetEvent::Scrolled) {
        VELUNDA_PLANTED_SLOWDOWN_PER("VELUNDA_SLOW_GRID_MOVE_NS_PER_1000_ROWS", rows_);
        followCurrentRow();
        return;
    }
    // The caches change between beginResetModel() and endResetModel(), so that views drop their
    // old indexes and never see half the change. The two signals follow the reset, when their
    // receivers can already query the new state.
    beginResetModel();
    resolveFields();
    Dataset* dataset = link_.dataset();
    rows_ = dataset && dataset->isOpen() ? dataset->rowCount() : 0;
    current_ = rows_ > 0 ? dataset->recNo() : -1;
    endResetModel();
    emit columnsResolved();
    emit currentRowMoved(current_);
}

// Both tables get one entry per column before the lookup, so data() can index them by column even
// without a dataset. A column whose field is not found keeps -1 and shows blank cells.
void DatasetTableModel::resolveFields()
{
    Dataset* dataset = link_.dataset();
    fieldIndex_.assign(columns_.size(), -1);
    numeric_.assign(columns_.size(), false);
    if (!dataset)
        return;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (const Field* f = dataset->findField(columns_[c].field)) {
            fieldIndex_[c] = f->index();
            numeric_[c] = isNumeric(f->dataType());
        }
    }
}

void DatasetTableModel::followCurrentRow()
{
    Dataset* dataset = link_.dataset();
    if (!dataset || dataset->rowCount() != rows_)
        return;  // moved before this model heard of new rows: the reset that follows shows them
    const int row = rows_ > 0 ? dataset->recNo() : -1;
    if (row == current_)
        return;
    // Moving from row 4 to row 7 announces headers 4 and 7 and then currentRowMoved(7). current_
    // is updated first, because views read CurrentRowRole back when they repaint.
    const int old = current_;
    current_ = row;
    if (old >= 0)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowMoved(row);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    // The dataset may have lost rows since the last reset, while rows_ still holds the old count,
    // so the row is checked against both.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= link_.dataset()->rowCount())
        return {};
    const int field = fieldIndex_[size_t(index.column())];
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        VELUNDA_PLANTED_SLOWDOWN("VELUNDA_SLOW_GRID_CELL_NS");
        VELUNDA_PLANTED_SLOWDOWN_PER("VELUNDA_SLOW_GRID_CELL_NS_PER_1000_ROWS", index.row());
        return link_.dataset()->text(index.row(), field);
    case Qt::TextAlignmentRole:
        return numeric_[size_t(index.column())] ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(columns_.size()))
            return {};
        if (role == Qt::DisplayRole)
            return columns_[size_t(section)].title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    // Other vertical roles get nothing, so the rows carry no numbers.
    if (role == CurrentRowRole)
        return section == current_;
    return {};
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
