/*
 * Lets a report read a dataset by row and field number. Without a source it acts as an empty
 * table: no rows, field index -1 and empty text.
 */
#include "DataPipeline.h"

#include "DataSource.h"
#include "Dataset.h"
#include "DatasetWalk.h"

DataPipeline::DataPipeline(DataSource* source) : dataset_(source ? source->dataset() : nullptr) {}

void DataPipeline::open()
{
    if (dataset_ && !dataset_->isOpen())
        dataset_->open();
}

int DataPipeline::rowCount() const
{
    return dataset_ ? dataset_->rowCount() : 0;
}

int DataPipeline::fieldIndex(const QString& name) const
{
    return dataset_ ? dataset_->fieldByName(name).index() : -1;
}

QString DataPipeline::text(int row, int field) const
{
    return field < 0 ? QString() : dataset_->text(row, field);
}

void DataPipeline::walk(int first, int count, const std::function<void(int row)>& visit)
{
    // An empty range returns before dataset_ is touched, which matters when there is no dataset.
    if (count <= 0)
        return;
    // Created before the first move and kept until after the last visit, also when visit throws.
    const DatasetWalk walk(*dataset_, DatasetWalk::End::BackToNotedRecord);
    for (int row = first; row < first + count; ++row) {
        dataset_->moveTo(row);
        visit(row);
    }
}
