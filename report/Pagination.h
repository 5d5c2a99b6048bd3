#pragma once

// Which detail rows fall on which page. Pure: no report, no device.
struct PageRows {
    int first = 0;  // index of the first row on the page
    int count = 0;  // rows on the page; 0 on the blank page of a report without rows

    bool operator==(const PageRows& o) const { return first == o.first && count == o.count; }
};

class Pagination {
public:
    // Detail lines that fit between the page header and the page footer; at least one,
    // so a band taller than the space still prints, one a page.
    static int linesPerPage(int printableHeight, int headerHeight, int footerHeight, int detailHeight);

    Pagination(int rowCount, int linesPerPage);

    int rowCount() const { return rowCount_; }
    int linesPerPage() const { return linesPerPage_; }
    // At least one: a report without rows is one blank page.
    int pageCount() const;
    // page is 0-based and in range.
    PageRows rows(int page) const;

private:
    int rowCount_;
    int linesPerPage_;
};
