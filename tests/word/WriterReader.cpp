/*
 * Reads a Writer document back through the UNO API into plain Qt values, so that callers can
 * compare text, weight, layout and language without touching UNO themselves. readWriterContent
 * walks the body once, in document order, and hands the tables of the first run to readTable; the
 * other functions each answer one question and share no state. Most interfaces are queried with
 * UNO_QUERY_THROW, so a missing one raises a UNO exception that is left to the caller. brokenWords
 * needs a document with a controller, and pdfPages needs the pdftotext program.
 */
#include "WriterReader.h"

#include "UnoText.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <QProcess>
#include <QUrl>

using namespace css;

namespace {

// One cursor spans the whole cell, so a single property read answers for all of its text. If that
// read yields no float, weight stays 0 and the cell counts as not bold.
bool isBold(const uno::Reference<text::XText>& cellText)
{
    const uno::Reference<text::XTextCursor> cursor = cellText->createTextCursor();
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    float weight = 0;
    uno::Reference<beans::XPropertySet>(cursor, uno::UNO_QUERY_THROW)->getPropertyValue("CharWeight") >>= weight;
    // BOLD is 150 on the UNO scale, so heavier weights such as BLACK (200) pass too, while
    // SEMIBOLD (110) does not.
    return weight >= awt::FontWeight::BOLD;
}

}  // namespace

namespace {

// Appends the table's rows to content. With skipHeader, content.cells must already hold a row,
// since its first one is what this table's first row is compared with.
void readTable(const uno::Reference<text::XTextTable>& table, bool readWeights, bool skipHeader, WriterContent& content)
{
    const uno::Reference<table::XCellRange> range(table, uno::UNO_QUERY_THROW);
    const uno::Sequence<uno::Sequence<uno::Any>> data = uno::Reference<sheet::XCellRangeData>(table, uno::UNO_QUERY_THROW)
                                                            ->getDataArray();
    // A first table with rows H, 1, 2 and a second with H, 3 end up as H, 1, 2, 3. If the second
    // table's first row differs in text or, when weights are read, in boldness, it is kept as
    // data.
    for (sal_Int32 r = 0; r < data.getLength(); ++r) {
        QStringList texts;
        QList<bool> weights;
        for (sal_Int32 c = 0; c < data[r].getLength(); ++c) {
            rtl::OUString cellText;
            // The extraction fails for a value that is not a string, and the cell is then recorded
            // as an empty text.
            data[r][c] >>= cellText;
            texts << toQString(cellText);
            // The data array is indexed row first, but getCellByPosition takes the column first.
            if (readWeights)
                weights << isBold(uno::Reference<text::XText>(range->getCellByPosition(c, r), uno::UNO_QUERY_THROW));
        }
        // A later table's header row, the same as the first's, opens its page.
        if (r == 0 && skipHeader && texts == content.cells.first() && (!readWeights || weights == content.bold.first()))
            continue;
        // Both lists grow together, so one index means the same row in each; without weights the
        // row's entry in bold is an empty list.
        content.cells << texts;
        content.bold << weights;
    }
}

}  // namespace

WriterContent readWriterContent(const uno::Reference<text::XTextDocument>& document, bool readWeights)
{
    WriterContent content;
    const uno::Reference<container::XEnumerationAccess> access(document->getText(), uno::UNO_QUERY_THROW);
    const uno::Reference<container::XEnumeration> elements = access->createEnumeration();
    // True while the walk is inside the first run of adjacent tables. Once a paragraph clears it,
    // it cannot become true again, because hasTable stays set.
    bool inTables = false;
    while (elements->hasMoreElements()) {
        const uno::Reference<lang::XServiceInfo> element(elements->nextElement(), uno::UNO_QUERY_THROW);
        const bool isTable = element->supportsService("com.sun.star.text.TextTable");
        content.tables += isTable ? 1 : 0;
        // For paragraph, table, table, paragraph, table, the first two tables are read and the
        // last is only counted: tables is 3 and firstTables is 2.
        if (isTable && (!content.hasTable || inTables)) {
            // hasTable is still false for the first table, which therefore keeps its header;
            // setting it before this call would make readTable look for a first row that is not
            // there yet.
            readTable(uno::Reference<text::XTextTable>(element, uno::UNO_QUERY_THROW), readWeights, content.hasTable,
                      content);
            content.hasTable = true;
            inTables = true;
            ++content.firstTables;
        } else if (element->supportsService("com.sun.star.text.Paragraph")) {
            // Even an empty paragraph ends the run.
            inTables = false;
            const uno::Reference<text::XTextRange> paragraph(element, uno::UNO_QUERY_THROW);
            (content.hasTable ? content.after : content.paragraphs) << toQString(paragraph->getString());
        }
    }
    return content;
}

namespace {

// With three tables, index -1 becomes 2, the last one. An index outside the range makes getByIndex
// throw.
uno::Reference<text::XTextTable> tableAt(const uno::Reference<text::XTextDocument>& document, int index)
{
    const uno::Reference<container::XIndexAccess> tables(
        uno::Reference<text::XTextTablesSupplier>(document, uno::UNO_QUERY_THROW)->getTextTables(), uno::UNO_QUERY_THROW);
    return uno::Reference<text::XTextTable>(tables->getByIndex(index < 0 ? tables->getCount() + index : index),
                                            uno::UNO_QUERY_THROW);
}

}  // namespace

QList<bool> boldOfRow(const uno::Reference<text::XTextDocument>& document, int table, int row)
{
    const uno::Reference<text::XTextTable> found = tableAt(document, table);
    const uno::Reference<table::XCellRange> range(found, uno::UNO_QUERY_THROW);
    // In a table of 5 rows, -1 becomes 4 and -5 becomes 0.
    if (row < 0)
        row += found->getRows()->getCount();
    QList<bool> weights;
    for (sal_Int32 c = 0; c < found->getColumns()->getCount(); ++c)
        weights << isBold(uno::Reference<text::XText>(range->getCellByPosition(c, row), uno::UNO_QUERY_THROW));
    return weights;
}

// Finds the row's table first, then compares the view's height at both ends of each word. An empty
// list means that no word is broken; a row that does not exist gives a one-entry list with a
// message instead. The document's view cursor is left where the last measurement put it.
QStringList brokenWords(const uno::Reference<text::XTextDocument>& document, int row)
{
    // The row among the first table and those right after it, each later one's header left out.
    uno::Reference<text::XTextTable> found;
    const uno::Reference<container::XEnumeration> elements
        = uno::Reference<container::XEnumerationAccess>(document->getText(), uno::UNO_QUERY_THROW)->createEnumeration();
    bool first = true;
    while (elements->hasMoreElements() && !found.is()) {
        // The query gives an empty reference for anything but a table: such elements are passed
        // over before the first table and end the search after it.
        const uno::Reference<text::XTextTable> table(elements->nextElement(), uno::UNO_QUERY);
        if (!table.is()) {
            if (!first)
                return {QStringLiteral("(no such row)")};
            continue;
        }
        // A later table's first row is taken for a repeated header without comparing it. With
        // tables of 5 and 4 rows, row 6 leaves 1 after the first table; the second offers 3 rows,
        // so the result is its row 1 + 1 = 2.
        const int skipped = first ? 0 : 1;
        const int rows = table->getRows()->getCount() - skipped;
        if (row < rows) {
            found = table;
            row += skipped;
        } else {
            row -= rows;
        }
        first = false;
    }
    if (!found.is())
        return {QStringLiteral("(no such row)")};
    const uno::Reference<table::XCellRange> range(found, uno::UNO_QUERY_THROW);
    // Only the view cursor knows positions on the laid-out page; the text cursor below merely
    // walks the text.
    const uno::Reference<text::XTextViewCursor> view = uno::Reference<text::XTextViewCursorSupplier>(
                                                           document->getCurrentController(), uno::UNO_QUERY_THROW)
                                                           ->getViewCursor();
    QStringList broken;
    for (sal_Int32 c = 0; c < found->getColumns()->getCount(); ++c) {
        const uno::Reference<text::XText> cell(range->getCellByPosition(c, row), uno::UNO_QUERY_THROW);
        const uno::Reference<text::XTextCursor> cursor = cell->createTextCursor();
        cursor->gotoStart(false);
        bool firstWord = true;
        // Splitting keeps empty parts, so the cursor stays in step with the text: two blanks
        // between a and b give an empty word in the middle, and each blank is still stepped over
        // once.
        for (const QString& word : toQString(cell->getString()).split(u' ')) {
            if (!firstWord)
                cursor->goRight(1, false);  // the blank before the word
            firstWord = false;
            if (word.isEmpty())
                continue;
            view->gotoRange(cursor->getStart(), false);
            const sal_Int32 top = view->getPosition().Y;
            // Moves to the word's end without selecting, so the second position read belongs to
            // the end; a different height means the line changed within the word.
            cursor->goRight(sal_Int16(word.size()), false);
            view->gotoRange(cursor->getStart(), false);
            if (view->getPosition().Y != top)
                broken << word;
        }
    }
    return broken;
}

// The style's name comes from the first element of the body, and its size from the PageStyles
// family.
bool isLandscape(const uno::Reference<text::XTextDocument>& document)
{
    const uno::Reference<beans::XPropertySet> paragraph(
        uno::Reference<container::XEnumerationAccess>(document->getText(), uno::UNO_QUERY_THROW)
            ->createEnumeration()
            ->nextElement(),
        uno::UNO_QUERY_THROW);
    rtl::OUString name;
    paragraph->getPropertyValue("PageStyleName") >>= name;
    const uno::Reference<container::XNameAccess> styles(
        uno::Reference<style::XStyleFamiliesSupplier>(document, uno::UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        uno::UNO_QUERY_THROW);
    const uno::Reference<beans::XPropertySet> page(styles->getByName(name), uno::UNO_QUERY_THROW);
    bool landscape = false;
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    page->getPropertyValue("IsLandscape") >>= landscape;
    page->getPropertyValue("Width") >>= width;
    page->getPropertyValue("Height") >>= height;
    // The flag alone is not enough: a page marked landscape but 21000 wide and 29700 high gives
    // false, and so does a square one.
    return landscape && width > height;
}

// The hyphen is added even when the locale has no country, which gives a text such as "pt-".
QString languageOf(const uno::Reference<uno::XInterface>& object)
{
    lang::Locale locale;
    uno::Reference<beans::XPropertySet>(object, uno::UNO_QUERY_THROW)->getPropertyValue("CharLocale") >>= locale;
    return toQString(locale.Language + "-" + locale.Country);
}

QStringList languagesOfTables(const uno::Reference<text::XTextDocument>& document)
{
    QStringList languages;
    const uno::Reference<container::XIndexAccess> tables(
        uno::Reference<text::XTextTablesSupplier>(document, uno::UNO_QUERY_THROW)->getTextTables(), uno::UNO_QUERY_THROW);
    for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
        const uno::Reference<text::XTextTable> table(tables->getByIndex(t), uno::UNO_QUERY_THROW);
        const uno::Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
        const sal_Int32 last = table->getRows()->getCount() - 1;
        // The cell in column 0 stands for its row. A table of one row has the same cell read
        // twice, which the removal of duplicates below absorbs.
        for (sal_Int32 r : {sal_Int32(0), last}) {
            const uno::Reference<text::XText> cell(cells->getCellByPosition(0, r), uno::UNO_QUERY_THROW);
            const uno::Reference<text::XTextCursor> cursor = cell->createTextCursor();
            cursor->gotoStart(false);
            cursor->gotoEnd(true);
            languages << languageOf(cursor);
        }
    }
    languages.removeDuplicates();
    return languages;
}

// Returns an empty list if pdftotext cannot be started, takes over 60 seconds or ends with an
// error. The PDF stays at pdfPath.
QStringList pdfPages(const uno::Reference<text::XTextDocument>& document, const QString& pdfPath)
{
    uno::Sequence<beans::PropertyValue> filter(1);
    filter.getArray()[0].Name = "FilterName";
    filter.getArray()[0].Value <<= rtl::OUString("writer_pdf_Export");
    uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)
        ->storeToURL(toOUString(QUrl::fromLocalFile(pdfPath).toString()), filter);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // blank. Just one part is dropped, so a blank last page still counts.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString firstParagraph(const uno::Reference<text::XTextDocument>& document)
{
    const uno::Reference<container::XEnumerationAccess> access(document->getText(), uno::UNO_QUERY_THROW);
    const uno::Reference<container::XEnumeration> elements = access->createEnumeration();
    if (!elements->hasMoreElements())
        return {};
    // A first element that offers no text range gives an empty string, the same as an empty
    // document or an empty first paragraph.
    const uno::Reference<text::XTextRange> first(elements->nextElement(), uno::UNO_QUERY);
    return first.is() ? toQString(first->getString()) : QString();
}
