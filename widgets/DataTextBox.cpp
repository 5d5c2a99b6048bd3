/*
 * Keeps the text equal to one field of the current row: a dataset event, a new source or a new
 * field name ends in refresh(), which reads the value afresh.
 */
#include "DataTextBox.h"

#include "Dataset.h"

DataTextBox::DataTextBox(QWidget* parent) : QLineEdit(parent), link_([this](DatasetEvent) { refresh(); })
{
    setReadOnly(true);
}

DataTextBox::~DataTextBox() = default;

void DataTextBox::setDataSource(DataSource* source)
{
    link_.setDataSource(source);
    refresh();
}

void DataTextBox::setDataField(const QString& name)
{
    field_ = name;
    refresh();
}

void DataTextBox::refresh()
{
    Dataset* dataset = link_.dataset();
    // hasCurrentRow() guards the use of dataset; an unknown field name gives a null field and so
    // an empty box.
    const Field* field = link_.hasCurrentRow() ? dataset->findField(field_) : nullptr;
    setText(field ? dataset->text(dataset->recNo(), field->index()) : QString());
    // setText() leaves the cursor at the end, which would scroll a long value to its tail.
    setCursorPosition(0);
}
