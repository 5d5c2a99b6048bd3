#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The page and the cells of the Word export's table, in points.
struct WordPage {
    double width = 0;  // the paper, portrait
    double height = 0;
    double horizontalMargins = 0;  // left plus right: they stay at the sides when the page turns
    double verticalMargins = 0;  // top plus bottom, with the page's header and footer
    double firstPageTaken = 0;  // what stands above the table on its first page
    double cellPadding = 0;  // a cell's left plus right distance to its text, and its borders
    double rowPadding = 0;  // a row's top plus bottom distance, and its borders
};

// How the table is laid out: the page's orientation, the table's font size, each column's
// width, and the rows of each of the consecutive tables it is made of. Pure: measures the
// texts with the table's font as the office draws it (fontconfig's files, unhinted).
struct WordTableLayout {
    bool landscape = false;
    double fontPoints = 0;
    std::vector<double> columnWidths;  // points; together the page's text width
    std::vector<int> tableRows;  // body rows of each table, in order
    int pages = 0;  // the pages the tables are expected to take, when more than one table

    // Up to singleTableRows body rows, one table. Beyond, consecutive tables of whole pages,
    // each starting on a new page with its own header row: one long table makes the office's
    // layout grow with the square of its pages.
    static WordTableLayout plan(const QStringList& header, const std::vector<QStringList>& rows, const QString& fontFamily,
                                double fontPoints, const WordPage& page, int singleTableRows);

    // The height of one line of text in the font, as the office sets it.
    static double lineHeight(const QString& fontFamily, double fontPoints);
};
