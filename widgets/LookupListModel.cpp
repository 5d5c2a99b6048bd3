/*
 * Serves dataset rows as list items without storing their text. Both setters go through reload(),
 * which resolves the field and caches the row count; data() then reads the dataset on demand
 * within that count.
 */
#include "LookupListModel.h"

#include "Dataset.h"
#include "PlantedSlowdown.h"

LookupListModel::LookupListModel(QObject* parent) : QAbstractListModel(parent) {}

void LookupListModel::setDataset(Dataset* dataset)
{
    dataset_ = dataset;
    reload();
}

void LookupListModel::setListField(const QString& name)
{
    listField_ = name;
    reload();
}

void LookupListModel::reload()
{
    beginResetModel();
    const Field* field = dataset_ && dataset_->isOpen() ? dataset_->findField(listField_) : nullptr;
    fieldIndex_ = field ? field->index() : -1;
    // Without a dataset, with a closed one or with an unknown field the count is 0, so data()
    // returns before it uses dataset_.
    rows_ = fieldIndex_ >= 0 ? dataset_->rowCount() : 0;
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    if (!index.isValid() || index.row() >= rows_)
        return {};
    VELUNDA_PLANTED_SLOWDOWN("VELUNDA_SLOW_LOOKUP_ROW_NS");
    return dataset_->text(index.row(), fieldIndex_);
}
