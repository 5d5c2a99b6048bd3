/*
 * Divides the rows into pages by integer arithmetic alone.
 */
#include "Pagination.h"

#include <algorithm>

int Pagination::linesPerPage(int printableHeight, int headerHeight, int footerHeight, int detailHeight)
{
    const int space = printableHeight - headerHeight - footerHeight;
    if (detailHeight <= 0 || space < detailHeight)
        return 1;
    return space / detailHeight;
}

Pagination::Pagination(int rowCount, int linesPerPage)
    : rowCount_(std::max(0, rowCount)), linesPerPage_(std::max(1, linesPerPage))
{
}

int Pagination::pageCount() const
{
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3 pages.
    return rowCount_ == 0 ? 1 : (rowCount_ + linesPerPage_ - 1) / linesPerPage_;
}

PageRows Pagination::rows(int page) const
{
    const int first = page * linesPerPage_;
    // The last page takes the rest: page 2 of those 41 rows is {40, 1}.
    return {first, std::clamp(rowCount_ - first, 0, linesPerPage_)};
}
