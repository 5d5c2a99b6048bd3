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

using namespace css;

namespace {

bool isBold(const uno::Reference<text::XText>& cellText)
{
    const uno::Reference<text::XTextCursor> cursor = cellText->createTextCursor();
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    float weight = 0;
    uno::Reference<beans::XPropertySet>(cursor, uno::UNO_QUERY_THROW)->getPropertyValue("CharWeight") >>= weight;
    return weight >= awt::FontWeight::BOLD;
}

} // namespace

WriterContent readWriterContent(const uno::Reference<text::XTextDocument>& document, bool readWeights)
{
    WriterContent content;
    const uno::Reference<container::XEnumerationAccess> access(document->getText(), uno::UNO_QUERY_THROW);
    const uno::Reference<container::XEnumeration> elements = access->createEnumeration();
    while (elements->hasMoreElements()) {
        const uno::Reference<lang::XServiceInfo> element(elements->nextElement(), uno::UNO_QUERY_THROW);
        const bool isTable = element->supportsService("com.sun.star.text.TextTable");
        content.tables += isTable ? 1 : 0;
        if (isTable && !content.hasTable) {
            content.hasTable = true;
            const uno::Reference<text::XTextTable> table(element, uno::UNO_QUERY_THROW);
            const uno::Reference<table::XCellRange> range(table, uno::UNO_QUERY_THROW);
            const uno::Sequence<uno::Sequence<uno::Any>> data =
                uno::Reference<sheet::XCellRangeData>(table, uno::UNO_QUERY_THROW)->getDataArray();
            for (sal_Int32 r = 0; r < data.getLength(); ++r) {
                QStringList texts;
                QList<bool> weights;
                for (sal_Int32 c = 0; c < data[r].getLength(); ++c) {
                    rtl::OUString cellText;
                    data[r][c] >>= cellText;
                    texts << toQString(cellText);
                    if (readWeights)
                        weights << isBold(uno::Reference<text::XText>(range->getCellByPosition(c, r), uno::UNO_QUERY_THROW));
                }
                content.cells << texts;
                content.bold << weights;
            }
        } else if (element->supportsService("com.sun.star.text.Paragraph")) {
            const uno::Reference<text::XTextRange> paragraph(element, uno::UNO_QUERY_THROW);
            (content.hasTable ? content.after : content.paragraphs) << toQString(paragraph->getString());
        }
    }
    return content;
}

QList<bool> boldOfRow(const uno::Reference<text::XTextDocument>& document, int row)
{
    const uno::Reference<container::XIndexAccess> tables(
        uno::Reference<text::XTextTablesSupplier>(document, uno::UNO_QUERY_THROW)->getTextTables(), uno::UNO_QUERY_THROW);
    const uno::Reference<text::XTextTable> table(tables->getByIndex(0), uno::UNO_QUERY_THROW);
    const uno::Reference<table::XCellRange> range(table, uno::UNO_QUERY_THROW);
    QList<bool> weights;
    for (sal_Int32 c = 0; c < table->getColumns()->getCount(); ++c)
        weights << isBold(uno::Reference<text::XText>(range->getCellByPosition(c, row), uno::UNO_QUERY_THROW));
    return weights;
}

QString firstParagraph(const uno::Reference<text::XTextDocument>& document)
{
    const uno::Reference<container::XEnumerationAccess> access(document->getText(), uno::UNO_QUERY_THROW);
    const uno::Reference<container::XEnumeration> elements = access->createEnumeration();
    if (!elements->hasMoreElements())
        return {};
    const uno::Reference<text::XTextRange> first(elements->nextElement(), uno::UNO_QUERY);
    return first.is() ? toQString(first->getString()) : QString();
}
