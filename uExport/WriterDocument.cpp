/*
 * Finds or opens the Writer document that an export goes into and prepares its start through
 * LibreOffice's UNO interfaces. The document is taken first, either one already open or a newly
 * loaded one, and every later step works on that one model. Inserting the title puts it at the
 * very start, and the page style is then found from that first paragraph, so turning the page
 * depends on what stands there. The remaining steps act on the document's language, its window and
 * its view cursor, and a scoped lock holds back repainting while the content changes.
 */
#include "WriterDocument.h"

#include "Error.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

using namespace css;

namespace {

// An empty reference stands for "not a text document", so callers test the result instead of
// catching. A null component takes the same way out, since a query on null gives an empty
// reference.
uno::Reference<text::XTextDocument> asTextDocument(const uno::Reference<uno::XInterface>& component)
{
    const uno::Reference<lang::XServiceInfo> info(component, uno::UNO_QUERY);
    if (!info.is() || !info->supportsService("com.sun.star.text.TextDocument"))
        return {};
    return uno::Reference<text::XTextDocument>(component, uno::UNO_QUERY);
}

// The active component wins, then the open frames are searched. An empty result means that no
// frame holds a text document, and the caller decides what to do then.
uno::Reference<text::XTextDocument> openTextDocument(const uno::Reference<frame::XDesktop2>& desktop)
{
    if (auto current = asTextDocument(desktop->getCurrentComponent()); current.is())
        return current;
    const uno::Reference<container::XIndexAccess> frames(desktop->getFrames(), uno::UNO_QUERY_THROW);
    // Backwards through the frames, so that the last one in the container is tried first: with
    // three frames the order is 2, 1, 0.
    for (sal_Int32 i = frames->getCount() - 1; i >= 0; --i) {
        const uno::Reference<frame::XFrame> frame(frames->getByIndex(i), uno::UNO_QUERY);
        // A frame may have no controller, and so no document to ask for; it is passed over.
        const uno::Reference<frame::XController> controller = frame.is() ? frame->getController() : nullptr;
        if (controller.is())
            if (auto document = asTextDocument(controller->getModel()); document.is())
                return document;
    }
    return {};
}

uno::Reference<text::XTextDocument> newTextDocument(const uno::Reference<frame::XDesktop2>& desktop)
{
    // "private:factory/swriter" asks for an empty Writer document and "_blank" for a new frame, so
    // no document already open is replaced.
    const uno::Reference<lang::XComponent> component = desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                                                     {});
    // A null component from the load and a component of another kind both end in the Error below,
    // so the reference returned is never empty.
    auto document = asTextDocument(component);
    if (!document.is())
        throw Error(
            QStringLiteral("O LibreOffice Writer não está instalado: o LibreOffice não cria documentos "
                           "de texto (pacote libreoffice-writer)."));
    return document;
}

}  // namespace

WriterDocument::WriterDocument(uno::Reference<text::XTextDocument> document) : document_(std::move(document)) {}

// With newDocument false, an open text document is preferred, and a new one is made only when the
// search finds none. Either way the object returned holds a document.
WriterDocument WriterDocument::take(const uno::Reference<frame::XDesktop2>& desktop, bool newDocument)
{
    if (!newDocument)
        if (auto open = openTextDocument(desktop); open.is())
            return WriterDocument(open);
    return WriterDocument(newTextDocument(desktop));
}

void WriterDocument::show()
{
    // A document without a controller has no window to show: the call then does nothing and
    // reports nothing.
    const uno::Reference<frame::XController> controller = document_->getCurrentController();
    if (!controller.is())
        return;
    const uno::Reference<awt::XWindow> window = controller->getFrame()->getContainerWindow();
    window->setVisible(true);
    if (const uno::Reference<awt::XTopWindow> top(window, uno::UNO_QUERY); top.is())
        top->toFront();
}

void WriterDocument::hideSpellingMarks()
{
    // A property of the view: the marks go in this document's window only.
    const uno::Reference<beans::XPropertySet> view(document_->getCurrentController(), uno::UNO_QUERY);
    // Without a controller the query gives an empty reference, and the setting is skipped.
    if (view.is())
        view->setPropertyValue("IsConstantSpellcheck", uno::Any(false));
}

// Everything is inserted at one cursor that moves on behind each insertion. A document that starts
// with "abc" becomes the title, an empty paragraph, the table, then "abc", with the cursor still
// at the start of "abc".
WriterDocument::InsertedTable WriterDocument::insertTitleAndTable(const rtl::OUString& title, sal_Int32 columns)
{
    const uno::Reference<text::XText> body = document_->getText();
    const uno::Reference<lang::XMultiServiceFactory> factory(document_, uno::UNO_QUERY_THROW);
    // A document that starts with a table has no place before it: give it a paragraph there.
    const uno::Reference<container::XEnumeration> elements
        = uno::Reference<container::XEnumerationAccess>(body, uno::UNO_QUERY_THROW)->createEnumeration();
    if (elements->hasMoreElements()) {
        // The query gives an empty reference when the first element is a paragraph; only a leading
        // table needs the extra paragraph.
        const uno::Reference<text::XTextTable> firstTable(elements->nextElement(), uno::UNO_QUERY);
        if (firstTable.is()) {
            // Marked deprecated without a successor; it is still the API's one way to put a
            // paragraph before a leading table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            uno::Reference<text::XRelativeTextContentInsert>(body, uno::UNO_QUERY_THROW)
                ->insertTextContentBefore(uno::Reference<text::XTextContent>(
                                              factory->createInstance("com.sun.star.text.Paragraph"), uno::UNO_QUERY_THROW),
                                          uno::Reference<text::XTextContent>(firstTable.get()));
#pragma GCC diagnostic pop
        }
    }
    const uno::Reference<text::XTextCursor> moving = body->createTextCursorByRange(body->getStart());
    // The same cursor object seen as a range, not a copy of its position, so it follows the
    // insertions below.
    const uno::Reference<text::XTextRange> cursor(moving.get());
    body->insertString(cursor, title, false);
    // The first break ends the title's paragraph and the second leaves an empty one, so what the
    // document held at its start now begins the third.
    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
    // From the document's start to the cursor: the language is set on the inserted text only, and
    // the text that was there before keeps its own.
    const uno::Reference<text::XTextCursor> titleRange = body->createTextCursorByRange(body->getStart());
    titleRange->gotoRange(cursor, true);
    uno::Reference<beans::XPropertySet>(titleRange, uno::UNO_QUERY_THROW)
        ->setPropertyValue("CharLocale", uno::Any(brazilianPortuguese()));
    const uno::Reference<text::XTextTable> table(factory->createInstance("com.sun.star.text.TextTable"),
                                                 uno::UNO_QUERY_THROW);
    // The size has to be given before the table is inserted into the text; the single row is for
    // the header.
    table->initialize(1, columns);
    // Lands before the paragraph the cursor stands in: the third.
    body->insertTextContent(cursor, uno::Reference<text::XTextContent>(table.get()), false);
    // The cursor stays in the paragraph behind the table, so a table inserted there later lands
    // between this one and that paragraph.
    return {table, cursor};
}

lang::Locale WriterDocument::brazilianPortuguese()
{
    return lang::Locale("pt", "BR", {});
}

void WriterDocument::useBrazilianPortuguese()
{
    uno::Reference<beans::XPropertySet>(document_, uno::UNO_QUERY_THROW)
        ->setPropertyValue("CharLocale", uno::Any(brazilianPortuguese()));
}

// Page styles are shared: every page that uses this style turns, also those of text that the
// document already held. The margins keep their values because only the orientation and the two
// sizes are set.
void WriterDocument::setLandscape(bool landscape)
{
    const uno::Reference<beans::XPropertySet> page = firstPageStyle();
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    page->getPropertyValue("Width") >>= width;
    page->getPropertyValue("Height") >>= height;
    // Already turned as asked. An A4 page of 21000 by 29700 (hundredths of a millimetre) asked for
    // landscape goes on, and ends 29700 wide and 21000 high.
    if ((width > height) == landscape)
        return;
    page->setPropertyValue("IsLandscape", uno::Any(landscape));
    // Both sizes come from the values read before any change, so setting one cannot disturb the
    // other.
    page->setPropertyValue("Width", uno::Any(height));
    page->setPropertyValue("Height", uno::Any(width));
}

// Simply the first element of the text, so it is the title only after insertTitleAndTable has run.
uno::Reference<beans::XPropertySet> WriterDocument::titleParagraph() const
{
    const uno::Reference<container::XEnumeration> elements
        = uno::Reference<container::XEnumerationAccess>(document_->getText(), uno::UNO_QUERY_THROW)->createEnumeration();
    return uno::Reference<beans::XPropertySet>(elements->nextElement(), uno::UNO_QUERY_THROW);
}

uno::Reference<beans::XPropertySet> WriterDocument::firstPageStyle() const
{
    rtl::OUString name;
    // The style in force at the first paragraph, looked up by its name because a document may use
    // several page styles.
    titleParagraph()->getPropertyValue("PageStyleName") >>= name;
    const uno::Reference<container::XNameAccess> styles(
        uno::Reference<style::XStyleFamiliesSupplier>(document_, uno::UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        uno::UNO_QUERY_THROW);
    return uno::Reference<beans::XPropertySet>(styles->getByName(name), uno::UNO_QUERY_THROW);
}

void WriterDocument::showStart()
{
    const uno::Reference<text::XTextViewCursorSupplier> view(document_->getCurrentController(), uno::UNO_QUERY);
    // False moves the cursor without extending a selection, so no text is left selected.
    if (view.is())
        view->getViewCursor()->gotoStart(false);
}

WriterDocument::ControllersLock::ControllersLock(const WriterDocument& document)
    : model_(document.model(), uno::UNO_QUERY_THROW)
{
    // The model counts its locks: each one needs its own unlock before the views repaint, hence
    // one pair for each object of this class.
    model_->lockControllers();
}

WriterDocument::ControllersLock::~ControllersLock()
{
    // An exception leaving a destructor would end the program, and this one may run while another
    // exception is already on its way up.
    try {
        model_->unlockControllers();
    } catch (const uno::Exception&) {
        // The office has gone: nothing is left to unlock.
    }
}
