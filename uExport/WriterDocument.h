#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <rtl/ustring.hxx>

// The Writer document that a Word export writes into: a new one, or the text document
// the user has open. Calls throw css::uno::Exception; Error where Writer is missing.
class WriterDocument {
public:
    // A new text document when asked or when no text document is open, else the active one
    // (the most recently opened text document when the active component is not one).
    static WriterDocument take(const css::uno::Reference<css::frame::XDesktop2>& desktop, bool newDocument);

    const css::uno::Reference<css::text::XTextDocument>& model() const { return document_; }

    // The document's window shown and brought to the front.
    void show();
    void hideSpellingMarks();
    static css::lang::Locale brazilianPortuguese();
    // Brazilian Portuguese as the document's language (spelling, hyphenation, what is typed).
    void useBrazilianPortuguese();
    // The page style the document starts with.
    css::uno::Reference<css::beans::XPropertySet> firstPageStyle() const;
    // The first page style turned (width and height swapped), its margins where they were.
    void setLandscape(bool landscape);
    // The text at the start of the document, before the table: the title and the empty paragraph.
    css::uno::Reference<css::beans::XPropertySet> titleParagraph() const;
    // The view's cursor at the start of the text, and the view scrolled there.
    void showStart();

    // At the start of the document: the title paragraph, an empty paragraph, then a table of
    // one row and the given columns, before what the document held. Returns the table and
    // where further tables go to follow it with no paragraph between.
    struct InsertedTable {
        css::uno::Reference<css::text::XTextTable> table;
        css::uno::Reference<css::text::XTextRange> after;
    };
    InsertedTable insertTitleAndTable(const rtl::OUString& title, sal_Int32 columns);

    // Keeps the document's views from repainting while it is held; released on every path.
    class ControllersLock {
    public:
        explicit ControllersLock(const WriterDocument& document);
        ~ControllersLock();
        ControllersLock(const ControllersLock&) = delete;
        ControllersLock& operator=(const ControllersLock&) = delete;

    private:
        css::uno::Reference<css::frame::XModel> model_;
    };

private:
    explicit WriterDocument(css::uno::Reference<css::text::XTextDocument> document);

    css::uno::Reference<css::text::XTextDocument> document_;
};
