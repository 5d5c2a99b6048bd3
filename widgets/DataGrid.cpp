/*
 * Shows a dataset in a table view and keeps two current rows in step, the view's and the
 * dataset's. A row the user moves to reaches the dataset through moveDataset; a move of the
 * dataset comes from the model through followDataset and showCurrentRow. following_ keeps the
 * second path from setting off the first, and followPending_ merges a run of moves into one queued
 * update. Column widths are set again whenever the model signals that its columns are resolved.
 */
#include "DataGrid.h"

#include "ColumnLineDelegate.h"
#include "DatasetTableModel.h"
#include "Dataset.h"
#include "Guard.h"
#include "GridHeader.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace {

// Room that a cell's margins take beside its text.
constexpr int cellPadding = 8;

QFont cellFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(9);
    return f;
}

QFont titleFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

}  // namespace

QColor DataGrid::cellColor()
{
    return QColor(251, 254, 199);
}

QColor DataGrid::titleColor()
{
    return QColor(0, 128, 192);
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new DatasetTableModel(this))
{
    auto* titles = new GridHeader(Qt::Horizontal, titleColor(), this);
    auto* rows = new GridHeader(Qt::Vertical, titleColor(), this);
    setHorizontalHeader(titles);
    setVerticalHeader(rows);
    setModel(model_);
    setItemDelegate(new ColumnLineDelegate(QColor(128, 128, 128), this));

    setFont(cellFont());
    QPalette p = palette();
    p.setColor(QPalette::Base, cellColor());
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    // Past the last column and the last row the grid shows its cell colour.
    QPalette headerPalette = p;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        headerPalette.setColor(role, cellColor());
    headerPalette.setColor(QPalette::ButtonText, Qt::white);
    titles->setPalette(headerPalette);
    rows->setPalette(headerPalette);
    // QTableView has no accessor for its corner button, so it is looked up among the children. If
    // none is found, corner_ stays null and the corner keeps its usual look.
    if ((corner_ = findChild<QAbstractButton*>()))
        corner_->installEventFilter(this);

    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Measured from the grid's font, so setFont must come first.
    const int rowHeight = QFontMetrics(font()).height() + 4;
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Lowers the style's own minimum, which could otherwise force rows taller than rowHeight.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setFixedWidth(12);

    titles->setFont(titleFont());
    titles->setMinimumSectionSize(4);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setFixedHeight(QFontMetrics(titles->font()).height() + 6);

    connect(model_, &DatasetTableModel::columnsResolved, this, &DataGrid::applyWidths);
    connect(model_, &DatasetTableModel::currentRowMoved, this, &DataGrid::followDataset);
    // This selection model was created by setModel above; connecting earlier, or setting another
    // model later, would leave the grid without this connection.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { moveDataset(current); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source)
{
    model_->setDataSource(source);
}

DataSource* DataGrid::dataSource() const
{
    return model_->dataSource();
}

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    model_->setColumns(std::move(columns));
}

// A positive width of the column's own wins unchanged. Without a dataset or a matching field, 10
// characters are assumed: at 7 pixels each that is 10 * 7 + 8 = 78, but a title 90 pixels long
// raises it to 98.
int DataGrid::columnWidthFor(int column) const
{
    const GridColumn& c = model_->columns()[size_t(column)];
    if (c.width > 0)
        return c.width;
    Dataset* dataset = model_->dataset();
    const Field* field = dataset ? dataset->findField(c.field) : nullptr;
    const int characters = field ? field->displayWidth() : 10;
    // That many average characters, never narrower than the title or the column's widest text.
    const QFontMetrics cellMetrics(font());
    const int cells = characters * cellMetrics.averageCharWidth() + cellPadding;
    const int widest = cellMetrics.horizontalAdvance(c.widest) + cellPadding;
    const int title = QFontMetrics(horizontalHeader()->font()).horizontalAdvance(c.title) + cellPadding;
    return std::max({cells, widest, title});
}

void DataGrid::applyWidths()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, columnWidthFor(c));
}

// Right after a reset the grid takes its current row at once. Later moves are gathered
// and shown once when control returns to the event loop: a walk over the dataset costs
// the grid no layout or painting per step, and it ends on the row the walk ended on.
void DataGrid::followDataset(int row)
{
    if (!currentIndex().isValid()) {
        showCurrentRow();
        return;
    }
    // No row means nothing to show. With a call already queued, another is not needed, as
    // showCurrentRow asks the model for the row when it runs.
    if (row < 0 || followPending_)
        return;
    followPending_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::showCurrentRow, Qt::QueuedConnection);
}

void DataGrid::showCurrentRow()
{
    // Cleared before any return, or later moves would never be queued again.
    followPending_ = false;
    const int row = model_->currentRow();
    if (row < 0)
        return;
    // setCurrentIndex signals the row change at once, which calls moveDataset; the flag makes that
    // call return without moving the dataset.
    following_ = true;
    const int column = std::max(currentIndex().column(), 0);
    const QModelIndex index = model_->index(row, column);
    // The first current row is also selected. Later ones use NoUpdate, so following the dataset
    // leaves the rows the user has selected as they are.
    if (!currentIndex().isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else if (index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    following_ = false;
    scrollTo(index);
}

void DataGrid::moveDataset(const QModelIndex& current)
{
    if (following_ || !current.isValid())
        return;
    guarded(this, [&] {
        Dataset* dataset = model_->dataset();
        // The comparison spares the dataset a move to the row it is already on, for example when
        // only the grid's selection catches up.
        if (dataset && dataset->isOpen() && dataset->recNo() != current.row())
            dataset->moveTo(current.row());
    });
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QPainter painter(corner_);
        // The cast holds because the constructor installs a GridHeader as the horizontal header.
        // Returning true keeps the button from painting over the result.
        static_cast<GridHeader*>(horizontalHeader())->paintBlank(&painter, corner_->rect());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::keyboardSearch(const QString&)
{
    // Typing does not move the current row.
}
