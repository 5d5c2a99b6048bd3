#include "WriterTable.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <algorithm>

using namespace css;

namespace {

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

// Every row is inserted at once: inserted by blocks, each insertion makes Writer lay out the
// table so far, and the whole export takes longer (3,000 rows: 35 s against 27 s).
void WriterTable::appendRows(const Rows& rows, const std::function<void(sal_Int32)>& written)
{
    if (!rows.hasElements())
        return;
    const uno::Reference<table::XTableRows> tableRows = table_->getRows();
    const sal_Int32 first = tableRows->getCount();
    tableRows->insertByIndex(first, rows.getLength());
    const uno::Reference<table::XCellRange> cells(table_, uno::UNO_QUERY_THROW);
    const sal_Int32 rowsPerCall = std::max<sal_Int32>(1, kCellsPerCall / columns_);
    for (sal_Int32 done = 0; done < rows.getLength(); done += rowsPerCall) {
        const sal_Int32 count = std::min(rowsPerCall, rows.getLength() - done);
        const sal_Int32 top = first + done;
        fill(cells->getCellRangeByPosition(0, top, columns_ - 1, top + count - 1), awt::FontWeight::NORMAL,
             Rows(rows.getConstArray() + done, count));
        written(done + count);
    }
}
