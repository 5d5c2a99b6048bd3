#pragma once

#include <com/sun/star/text/XTextDocument.hpp>

#include <QList>
#include <QString>
#include <QStringList>

// What a Word export left in a Writer document, read back through the API.
struct WriterContent {
    QStringList paragraphs;  // the paragraphs before the first table
    QList<QStringList> cells;  // the first table and those right after it, row by row (each later
                               // table's header row, the same as the first's, left out)
    QList<QList<bool>> bold;  // per cell: its text is bold (when read)
    bool hasTable = false;
    int tables = 0;  // every table of the document
    int firstTables = 0;  // the first table and those right after it
    QStringList after;  // paragraphs after the first tables
};

WriterContent readWriterContent(const css::uno::Reference<css::text::XTextDocument>& document, bool readWeights = true);
// Per cell of a row of a table of the document (a negative index counts from the end): its
// text is bold.
QList<bool> boldOfRow(const css::uno::Reference<css::text::XTextDocument>& document, int table, int row);
// The words of a row's cells that the document's view shows broken over two lines; the row
// counted as in WriterContent::cells.
QStringList brokenWords(const css::uno::Reference<css::text::XTextDocument>& document, int row);
// The page style the document starts with is landscape.
bool isLandscape(const css::uno::Reference<css::text::XTextDocument>& document);
// An object's language ("pt-BR"); every language of the first and last row of every table.
QString languageOf(const css::uno::Reference<css::uno::XInterface>& object);
QStringList languagesOfTables(const css::uno::Reference<css::text::XTextDocument>& document);
// The document as printed, through a PDF at pdfPath: each page's text, laid out as on the page.
QStringList pdfPages(const css::uno::Reference<css::text::XTextDocument>& document, const QString& pdfPath);
QString firstParagraph(const css::uno::Reference<css::text::XTextDocument>& document);
