#pragma once

#include <com/sun/star/text/XTextDocument.hpp>

#include <QList>
#include <QString>
#include <QStringList>

// What a Word export left in a Writer document, read back through the API.
struct WriterContent {
    QStringList paragraphs;          // the paragraphs before the first table
    QList<QStringList> cells;        // the first table, row by row
    QList<QList<bool>> bold;         // per cell: its text is bold (when read)
    bool hasTable = false;
    int tables = 0;                  // every table of the document
    QStringList after;               // paragraphs after the first table
};

WriterContent readWriterContent(const css::uno::Reference<css::text::XTextDocument>& document, bool readWeights = true);
// Per cell of the given row of the first table: its text is bold.
QList<bool> boldOfRow(const css::uno::Reference<css::text::XTextDocument>& document, int row);
QString firstParagraph(const css::uno::Reference<css::text::XTextDocument>& document);
