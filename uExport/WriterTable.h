#pragma once

#include "WordTableLayout.h"

#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <functional>

// Fills the Word export's table in bulk: a bold header row, then the body rows inserted at
// once and filled by blocks of cells. A long table is made of consecutive tables, no
// paragraph between them, each opening a page with its own header row (WordTableLayout).
// Calls throw css::uno::Exception.
class WriterTable {
public:
    using Rows = css::uno::Sequence<css::uno::Sequence<css::uno::Any>>;

    // The document's first table, just inserted, and where the tables after it go.
    WriterTable(css::uno::Reference<css::lang::XMultiServiceFactory> document,
                css::uno::Reference<css::text::XTextTable> table, css::uno::Reference<css::text::XTextRange> after,
                sal_Int32 columns);

    void setHeader(const css::uno::Sequence<css::uno::Any>& names);

    // The table's font, as its cells have it before anything is set, and its cells' spacing.
    QString fontFamily() const;
    double fontPoints() const;
    struct Spacing {
        double cell;  // a cell's left plus right distance to its text, and a border, in points
        double row;  // a row's top plus bottom distance, and a border
    };
    Spacing spacing() const;

    // Rows of exactly as many cells as the table has columns, not bold, in the tables the
    // layout says, in its font size and column widths, in Brazilian Portuguese, the header
    // repeated at the top of every page; written(n) after each block of cells, n the rows
    // written so far.
    void appendRows(const Rows& rows, const WordTableLayout& layout, const std::function<void(sal_Int32)>& written);

private:
    css::uno::Reference<css::text::XTextTable> nextTable(sal_Int32 rows) const;
    void format(const css::uno::Reference<css::text::XTextTable>& table, const WordTableLayout& layout,
                bool opensPage) const;

    css::uno::Reference<css::lang::XMultiServiceFactory> factory_;
    css::uno::Reference<css::text::XTextTable> table_;
    css::uno::Reference<css::text::XTextRange> after_;
    sal_Int32 columns_;
    css::uno::Sequence<css::uno::Any> header_;
};
