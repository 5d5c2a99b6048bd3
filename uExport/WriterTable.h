#pragma once

#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <functional>

// Fills a Writer table in bulk: a bold header row, then body rows inserted at once and
// filled by blocks of cells.
// Calls throw css::uno::Exception.
class WriterTable {
public:
    using Rows = css::uno::Sequence<css::uno::Sequence<css::uno::Any>>;

    WriterTable(css::uno::Reference<css::text::XTextTable> table, sal_Int32 columns);

    void setHeader(const css::uno::Sequence<css::uno::Any>& names);
    // Rows of exactly as many cells as the table has columns, not bold, after the rows there
    // are; written(n) after each block of cells, n the rows written so far.
    void appendRows(const Rows& rows, const std::function<void(sal_Int32)>& written);

private:
    css::uno::Reference<css::text::XTextTable> table_;
    sal_Int32 columns_;
};
