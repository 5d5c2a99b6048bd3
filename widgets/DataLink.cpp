/*
 * Keeps an observer registration in step with the chosen source: setDataSource moves it, the
 * destructor removes it, and events go to the handler.
 */
#include "DataLink.h"

#include "DataSource.h"
#include "Dataset.h"

DataLink::~DataLink()
{
    if (attached_)
        attached_->removeObserver(this);
}

void DataLink::setDataSource(DataSource* source)
{
    // Read once, here: a dataset given to the source later is picked up only by another call.
    Dataset* dataset = source ? source->dataset() : nullptr;
    if (attached_ && attached_ != dataset)
        attached_->removeObserver(this);
    source_ = source;
    attached_ = dataset;
    if (attached_)
        attached_->addObserver(this);
}

Dataset* DataLink::dataset() const
{
    return attached_;
}

bool DataLink::hasCurrentRow() const
{
    return attached_ && attached_->isOpen() && attached_->rowCount() > 0;
}

void DataLink::datasetEvent(Dataset&, DatasetEvent event)
{
    handler_(event);
}
