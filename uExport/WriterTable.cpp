#include "WriterTable.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <algorithm>

using namespace css;

namespace {

// Writer lays out the rows of each insertion at once, at a cost that grows with the square
// of their number; each insertion also costs time in proportion to the table's length.
// Rows go in by blocks of this many.
constexpr sal_Int32 kRowsPerInsert = 250;
// setDataArray slows down with the square of its range: a few hundred cells at a time.
constexpr sal_Int32 kCellsPerCall = 512;

// Writer ignores a character weight set on a single cell: it is set on cell ranges.
void fill(const uno::Reference<table::XCellRange>& range, float weight, const WriterTable::Rows& rows)
{
    uno::Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW)->setPropertyValue("CharWeight", uno::Any(weight));
    uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(rows);
}

} // namespace

WriterTable::WriterTable(uno::Reference<text::XTextTable> table, sal_Int32 columns)
    : table_(std::move(table)), columns_(columns)
{
}

void WriterTable::setHeader(const uno::Sequence<uno::Any>& names)
{
    const uno::Reference<table::XCellRange> cells(table_, uno::UNO_QUERY_THROW);
    fill(cells->getCellRangeByPosition(0, 0, columns_ - 1, 0), awt::FontWeight::BOLD, Rows(&names, 1));
}

void WriterTable::appendRows(const Rows& rows, const std::function<void(sal_Int32)>& written)
{
    const uno::Reference<table::XTableRows> tableRows = table_->getRows();
    const uno::Reference<table::XCellRange> cells(table_, uno::UNO_QUERY_THROW);
    const sal_Int32 first = tableRows->getCount();
    const sal_Int32 rowsPerCall = std::max<sal_Int32>(1, kCellsPerCall / columns_);
    for (sal_Int32 inserted = 0; inserted < rows.getLength(); inserted += kRowsPerInsert) {
        const sal_Int32 end = std::min(inserted + kRowsPerInsert, rows.getLength());
        tableRows->insertByIndex(first + inserted, end - inserted);
        for (sal_Int32 done = inserted; done < end; done += rowsPerCall) {
            const sal_Int32 count = std::min(rowsPerCall, end - done);
            const sal_Int32 top = first + done;
            fill(cells->getCellRangeByPosition(0, top, columns_ - 1, top + count - 1), awt::FontWeight::NORMAL,
                 Rows(rows.getConstArray() + done, count));
        }
        written(end);
    }
}
