/*
 * Fills the exported table and carries it on in further tables, following the row counts and
 * column widths of a WordTableLayout. The header must be set before rows are appended, because it
 * is kept and written again at the top of each later table. The font and spacing are read from the
 * table as it stands in the document, in points like the layout's own measures. Appending then
 * makes each table at its full size, formats it, and fills it in blocks while reporting the rows
 * written.
 */
#include "WriterTable.h"

#include "UnoText.h"
#include "WriterDocument.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/TableBorderDistances.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <algorithm>
#include <cmath>

using namespace css;

namespace {

// setDataArray slows down with the square of its range: a few hundred cells at a time.
constexpr sal_Int32 kCellsPerCall = 512;
// The office gives lengths in hundredths of a millimetre, 2540 to the inch, against 72 points: 100
// of them are about 2.83 points.
constexpr double kPointsPer100thMm = 72.0 / 2540.0;

uno::Reference<beans::XPropertySet> propertiesOf(const uno::Reference<uno::XInterface>& object)
{
    return uno::Reference<beans::XPropertySet>(object, uno::UNO_QUERY_THROW);
}

// The positions are inclusive, hence the minus ones: 5 columns, top 1 and 85 rows give columns 0
// to 4 and rows 1 to 85. At least one row and one column are needed.
uno::Reference<table::XCellRange> rangeOf(const uno::Reference<text::XTextTable>& table, sal_Int32 columns, sal_Int32 top,
                                          sal_Int32 rows)
{
    return uno::Reference<table::XCellRange>(table, uno::UNO_QUERY_THROW)
        ->getCellRangeByPosition(0, top, columns - 1, top + rows - 1);
}

// Writer ignores a character weight set on a single cell: it is set on cell ranges.
void fill(const uno::Reference<table::XCellRange>& range, float weight, const WriterTable::Rows& rows)
{
    propertiesOf(range)->setPropertyValue("CharWeight", uno::Any(weight));
    // The data must have exactly as many rows and columns as the range, or the call throws.
    uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(rows);
}

// The first cell's text, as the table's cells are set out.
uno::Reference<beans::XPropertySet> firstCellText(const uno::Reference<text::XTextTable>& table)
{
    const uno::Reference<text::XText> cell(
        uno::Reference<table::XCellRange>(table, uno::UNO_QUERY_THROW)->getCellByPosition(0, 0), uno::UNO_QUERY_THROW);
    return propertiesOf(cell->createTextCursor());
}

}  // namespace

// The table comes with its single header row, and the range marks the place behind it where
// further tables go. At least one column is required, since the block size is found by dividing by
// the column count.
WriterTable::WriterTable(uno::Reference<lang::XMultiServiceFactory> document, uno::Reference<text::XTextTable> table,
                         uno::Reference<text::XTextRange> after, sal_Int32 columns)
    : factory_(std::move(document)), table_(std::move(table)), after_(std::move(after)), columns_(columns)
{
}

void WriterTable::setHeader(const uno::Sequence<uno::Any>& names)
{
    // Kept for appendRows, which repeats it in every table after the first.
    header_ = names;
    fill(rangeOf(table_, columns_, 0, 1), awt::FontWeight::BOLD, Rows(&names, 1));
}

QString WriterTable::fontFamily() const
{
    rtl::OUString name;
    firstCellText(table_)->getPropertyValue("CharFontName") >>= name;
    return toQString(name);
}

double WriterTable::fontPoints() const
{
    // Stays at 12 if the property holds no number that fits.
    float points = 12;
    firstCellText(table_)->getPropertyValue("CharHeight") >>= points;
    return points;
}

WriterTable::Spacing WriterTable::spacing() const
{
    table::TableBorderDistances distances;
    table::TableBorder2 borders;
    propertiesOf(table_)->getPropertyValue("TableBorderDistances") >>= distances;
    propertiesOf(table_)->getPropertyValue("TableBorder2") >>= borders;
    // One inner line is counted per cell, as neighbours share the line between them. Distances of
    // 97 and 97 with a line of 2 make 196 hundredths of a millimetre, about 5.56 points.
    return {(distances.LeftDistance + distances.RightDistance + borders.VerticalLine.LineWidth) * kPointsPer100thMm,
            (distances.TopDistance + distances.BottomDistance + borders.HorizontalLine.LineWidth) * kPointsPer100thMm};
}

// A further table of `rows` rows, right after the tables so far: it lands before the
// paragraph that follows them.
uno::Reference<text::XTextTable> WriterTable::nextTable(sal_Int32 rows) const
{
    const uno::Reference<text::XTextTable> table(factory_->createInstance("com.sun.star.text.TextTable"),
                                                 uno::UNO_QUERY_THROW);
    table->initialize(rows, columns_);
    // The range stays behind the inserted table, so repeated calls put the tables in the order
    // they are made.
    after_->getText()->insertTextContent(after_, uno::Reference<text::XTextContent>(table.get()), false);
    return table;
}

// Needs the table at its final row count, because the font size and language are set on the cells
// that exist at this moment, header included.
void WriterTable::format(const uno::Reference<text::XTextTable>& table, const WordTableLayout& layout, bool opensPage) const
{
    const uno::Reference<beans::XPropertySet> properties = propertiesOf(table);
    sal_Int16 relativeSum = 10000;
    properties->getPropertyValue("TableColumnRelativeSum") >>= relativeSum;
    double total = 0;
    for (double width : layout.columnWidths)
        total += width;
    // Only the boundaries between columns are set, one fewer than the columns; the last column
    // takes what remains.
    uno::Sequence<text::TableColumnSeparator> separators(columns_ - 1);
    double left = 0;
    for (sal_Int32 c = 0; c + 1 < columns_; ++c) {
        left += layout.columnWidths[size_t(c)];
        // Positions are running sums scaled to the table's relative width: widths 100, 150 and 250
        // with a sum of 10000 give 2000 and 5000. Rounding the running sum, not each width, keeps
        // rounding errors from adding up.
        separators.getArray()[c] = text::TableColumnSeparator(sal_Int16(std::lround(left / total * relativeSum)), true);
    }
    if (columns_ > 1)
        properties->setPropertyValue("TableColumnSeparators", uno::Any(separators));
    properties->setPropertyValue("RepeatHeadline", uno::Any(true));
    properties->setPropertyValue("HeaderRowCount", uno::Any(sal_Int32(1)));
    // The first table follows the title on its page; each later one starts a new page, as the
    // layout planned it.
    if (opensPage)
        properties->setPropertyValue("BreakType", uno::Any(style::BreakType_PAGE_BEFORE));
    const sal_Int32 rows = table->getRows()->getCount();
    const uno::Reference<beans::XPropertySet> cells = propertiesOf(rangeOf(table, columns_, 0, rows));
    cells->setPropertyValue("CharHeight", uno::Any(float(layout.fontPoints)));
    cells->setPropertyValue("CharLocale", uno::Any(WriterDocument::brazilianPortuguese()));
}

// Every row of a table is inserted at once: inserted by blocks, each insertion makes Writer
// lay out the table so far, and the whole export takes longer (3,000 rows: 35 s against 27 s).
void WriterTable::appendRows(const Rows& rows, const WordTableLayout& layout, const std::function<void(sal_Int32)>& written)
{
    // Whole rows only: 6 columns give 85 rows, 510 cells, in a call. Above 512 columns the
    // division gives 0, and the maximum keeps the loop below advancing.
    const sal_Int32 rowsPerCall = std::max<sal_Int32>(1, kCellsPerCall / columns_);
    sal_Int32 done = 0;
    for (size_t t = 0; t < layout.tableRows.size(); ++t) {
        // Body rows only, without the header. The counts must add up to no more than the rows
        // given, since the blocks below are taken by position without a check.
        const sal_Int32 count = layout.tableRows[t];
        uno::Reference<text::XTextTable> table = table_;
        if (t == 0) {
            // The header row is already there, so the body goes in from row 1; with no rows the
            // table keeps its header alone.
            if (count > 0)
                table_->getRows()->insertByIndex(1, count);
        } else {
            // One row more than the body, for the repeated header.
            table = nextTable(count + 1);
            fill(rangeOf(table, columns_, 0, 1), awt::FontWeight::BOLD, Rows(&header_, 1));
        }
        format(table, layout, t > 0);
        for (sal_Int32 block = 0; block < count; block += rowsPerCall) {
            // The last block may be shorter: 200 rows at 85 a call go as 85, 85 and 30.
            const sal_Int32 blockRows = std::min(rowsPerCall, count - block);
            // The target skips the table's header row, while the source counts on from the rows of
            // the earlier tables.
            fill(rangeOf(table, columns_, 1 + block, blockRows), awt::FontWeight::NORMAL,
                 Rows(rows.getConstArray() + done + block, blockRows));
            // The total over all tables so far, not the size of this block: with 100 rows done
            // before, a first block of 85 reports 185.
            written(done + block + blockRows);
        }
        done += count;
    }
}
