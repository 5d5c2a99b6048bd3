/*
 * Brackets a dataset walk: the destructor moves back before it resumes controls, so they see the
 * final row.
 */
#include "DatasetWalk.h"

#include "Dataset.h"

DatasetWalk::DatasetWalk(Dataset& dataset, End end) : dataset_(dataset), end_(end), noted_(dataset.recNo())
{
    dataset_.disableControls();
}

DatasetWalk::~DatasetWalk()
{
    if (end_ == End::BackToNotedRecord && noted_ >= 0 && dataset_.isOpen())
        dataset_.moveTo(noted_);
    dataset_.enableControls();
}
