/*
 * Puts a title and a table of texts into a document of an office that runs as another process and
 * is reached over a pipe. write() is the way in: it keeps a connection that still answers or has
 * connect() find or start an office, then takes a document and hands it to fill(). There the page
 * is measured, the layout planned from those measures and the rows appended, with lengths turned
 * from hundredths of a millimetre into points. The connection and a replaced pipe name are kept
 * between exports. UNO exceptions that reach write() become Error, except that a first lost
 * connection starts the export over.
 */
#include "OfficeWordWriter.h"

#include "Error.h"
#include "OfficePipe.h"
#include "OfficeProcess.h"
#include "UnoText.h"
#include "WriterDocument.h"
#include "WordTableLayout.h"
#include "WriterTable.h"

#include <com/sun/star/awt/FieldUnit.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <cppuhelper/bootstrap.hxx>

#include <QDeadlineTimer>
#include <QThread>

using namespace css;

namespace {

constexpr int kStartSeconds = 30;  // the longest wait for a starting office
constexpr int kMaxStarts = 4;  // a fresh profile ends the first start and asks for another

uno::Sequence<uno::Any> cellsOf(const QStringList& texts)
{
    uno::Sequence<uno::Any> cells(sal_Int32(texts.size()));
    // getArray() is called once, before the loop, because each call checks whether the sequence's
    // buffer is shared and copies it if so.
    uno::Any* cell = cells.getArray();
    for (const QString& text : texts)
        *cell++ <<= toOUString(text);
    return cells;
}

WriterTable::Rows tableRowsOf(const WordWriter::Rows& rows)
{
    WriterTable::Rows table(sal_Int32(rows.size()));
    uno::Sequence<uno::Any>* row = table.getArray();
    for (const QStringList& texts : rows)
        *row++ = cellsOf(texts);
    return table;
}

// An inch is 72 points and 2540 hundredths of a millimetre: a width of 21000 becomes 21000 * 72 /
// 2540, about 595.3 points.
constexpr double kPointsPer100thMm = 72.0 / 2540.0;

// T has to be a type the property's value converts to: when >>= cannot extract it, value keeps its
// zero and the measure counts as 0.
template <class T>
double pointsOf(const uno::Reference<beans::XPropertySet>& properties, const char* name)
{
    T value{};
    properties->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= value;
    return double(value) * kPointsPer100thMm;
}

// The document's first page, portrait, and the title and empty paragraph above the table.
WordPage pageOf(const WriterDocument& document, const WriterTable& table)
{
    const uno::Reference<beans::XPropertySet> style = document.firstPageStyle();
    const double width = pointsOf<sal_Int32>(style, "Width");
    const double height = pointsOf<sal_Int32>(style, "Height");
    WordPage page;
    // The shorter side is taken as the width, so a style already in landscape gives the same
    // figures: 29700 by 21000 yields about 595 by 842 points. The plan then decides the
    // orientation from a portrait page.
    page.width = std::min(width, height);
    page.height = std::max(width, height);
    page.horizontalMargins = pointsOf<sal_Int32>(style, "LeftMargin") + pointsOf<sal_Int32>(style, "RightMargin");
    page.verticalMargins = pointsOf<sal_Int32>(style, "TopMargin") + pointsOf<sal_Int32>(style, "BottomMargin");
    bool header = false;
    bool footer = false;
    style->getPropertyValue("HeaderIsOn") >>= header;
    style->getPropertyValue("FooterIsOn") >>= footer;
    // A header or footer takes height from the rows only while it is switched on, so its height is
    // added only then.
    if (header)
        page.verticalMargins += pointsOf<sal_Int32>(style, "HeaderHeight");
    if (footer)
        page.verticalMargins += pointsOf<sal_Int32>(style, "FooterHeight");
    const uno::Reference<beans::XPropertySet> title = document.titleParagraph();
    rtl::OUString font;
    // Stays at 12 points if the title's character height cannot be extracted.
    float points = 12;
    title->getPropertyValue("CharFontName") >>= font;
    title->getPropertyValue("CharHeight") >>= points;
    const double spacing = pointsOf<sal_Int32>(title, "ParaTopMargin") + pointsOf<sal_Int32>(title, "ParaBottomMargin");
    // The title and the empty paragraph are counted as equally high, hence the factor 2: a line of
    // 14 points with 6 points of spacing takes 2 * (14 + 6) = 40 points from the first page.
    page.firstPageTaken = 2 * (WordTableLayout::lineHeight(toQString(font), points) + spacing);
    const WriterTable::Spacing cells = table.spacing();
    page.cellPadding = cells.cell;
    page.rowPadding = cells.row;
    return page;
}

// Writer measures in centimetres also where the office's locale would take inches: rulers
// and dialogs alike. Unset, the unit follows the locale.
void useCentimetres(const uno::Reference<uno::XComponentContext>& context)
{
    beans::PropertyValue path;
    path.Name = "nodepath";
    path.Value <<= rtl::OUString("/org.openoffice.Office.Writer/Layout/Other");
    const uno::Any argument(path);
    const uno::Reference<container::XNameReplace> other(
        configuration::theDefaultProvider::get(context)->createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationUpdateAccess", uno::Sequence<uno::Any>(&argument, 1)),
        uno::UNO_QUERY_THROW);
    const uno::Any centimetres = uno::Any(sal_Int32(awt::FieldUnit::FUNIT_CM));
    // This runs on every export attempt; when the unit is already centimetres, nothing is written
    // to the office's configuration.
    if (other->getByName("MeasureUnit") == centimetres)
        return;
    other->replaceByName("MeasureUnit", centimetres);
    // The replaced value is only pending in this update access until commitChanges() stores it.
    uno::Reference<util::XChangesBatch>(other, uno::UNO_QUERY_THROW)->commitChanges();
}

}  // namespace

std::unique_ptr<OfficeConnection> OfficeWordWriter::connect()
{
    OfficeProcess process;
    process.checkInstalled();
    const rtl::OUString folder = toOUString(process.programFolder());
    // Once the session's pipe has proved foreign, later connections go straight to the name chosen
    // then, and so find the office started on it.
    if (!unguessablePipe_.isEmpty())
        process.setPipeName(unguessablePipe_);
    // A null result means no usable office yet, and the code goes on to start one. A UNO exception
    // is not caught here, unlike in the loop below: it reaches write(), where a DisposedException
    // costs one of the two attempts.
    try {
        if (auto office = OfficeConnection::tryConnect(toOUString(process.pipeName()), folder))
            return office;
    } catch (const OfficeConnection::ForeignPipe&) {
        // Another user holds the name: an office of our own on a name nobody knows.
        unguessablePipe_ = OfficePipe::unguessableName();
        process.setPipeName(unguessablePipe_);
    }
    // Read after the catch above, which may have changed the name: the loop has to try the same
    // pipe the office is started on.
    const rtl::OUString pipe = toOUString(process.pipeName());
    process.start();
    int starts = 1;
    // One deadline covers all the starts: it begins after the first and is not renewed by a
    // restart.
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    QString lastError;
    for (;;) {
        QThread::msleep(100);
        try {
            if (auto office = OfficeConnection::tryConnect(pipe, folder))
                return office;
        } catch (const uno::RuntimeException& e) {
            // An office that accepted while starting or ending: wait for the next one.
            lastError = toQString(e.Message);
        } catch (const OfficeConnection::ForeignPipe&) {
            // A pipe found foreign after the start ends the export; no further name is tried.
            throw Error(QStringLiteral("O LibreOffice não pôde ser usado: o canal %1 não é só deste usuário.")
                            .arg(OfficePipe(process.pipeName()).path()));
        }
        // Checked after an attempt to connect, so at least one is made even if a restart used up
        // the time. trimmed() drops the space left at the end when no exception was noted.
        if (deadline.hasExpired())
            throw Error(QStringLiteral("O LibreOffice (%1) não respondeu em %2 segundos. %3")
                            .arg(process.program())
                            .arg(kStartSeconds)
                            .arg(lastError)
                            .trimmed());
        // Ended starts are counted from 1: after the first, second and third the office is started
        // again, and when the fourth has ended too the export gives up.
        if (process.hasEnded()) {
            if (starts == kMaxStarts)
                throw Error(QStringLiteral("O LibreOffice (%1) terminou logo ao ser iniciado.").arg(process.program()));
            process.start();
            ++starts;
        }
    }
}

OfficeWordWriter::OfficeWordWriter(int singleTableRows) : singleTableRows_(singleTableRows) {}

void OfficeWordWriter::write(const QString& title, const QStringList& header, bool newDocument,
                             const std::function<Rows()>& rows, ExportProgress& progress)
{
    // An office that goes away during the export takes its document with it: the export
    // starts once more on a new office.
    for (int attempt = 1;; ++attempt) {
        // DisposedException is itself a uno::Exception, so its handler has to stand first; behind
        // the general one it would never run and the retry would be lost.
        try {
            // An office closed since the last export is noticed here, before it can cost an
            // attempt.
            if (office_ && !office_->answers())
                office_.reset();
            if (!office_)
                office_ = connect();
            useCentimetres(office_->context());
            fill(WriterDocument::take(office_->desktop(), newDocument), title, header, rows, progress);
            return;
        } catch (const lang::DisposedException&) {
            // The office has gone, or a bridge to an office just started again was disposed
            // on its first calls.
            office_.reset();
            // The first loss drops the connection and lets the loop go round, with rows called
            // again if it had been reached; a second loss is reported. The caller's rows function
            // must therefore bear being called twice.
            if (attempt == 2)
                throw Error(
                    QStringLiteral("O LibreOffice não respondeu: a conexão com ele se perdeu durante a "
                                   "exportação. Tente novamente."));
        } catch (const uno::Exception& e) {
            throw Error(QStringLiteral("O LibreOffice Writer recusou a exportação: %1").arg(toQString(e.Message)));
        } catch (const cppu::BootstrapException& e) {
            throw Error(QStringLiteral("O LibreOffice não pôde ser usado: %1").arg(toQString(e.getMessage())));
        }
    }
}

void OfficeWordWriter::fill(WriterDocument document, const QString& title, const QStringList& header,
                            const std::function<Rows()>& rows, ExportProgress& progress) const
{
    const auto columns = sal_Int32(header.size());
    document.show();
    document.hideSpellingMarks();
    {
        // The lock lives only in this block, so it is gone before showStart() runs, also when the
        // code is left by an exception.
        const WriterDocument::ControllersLock lock(document);
        document.useBrazilianPortuguese();
        const WriterDocument::InsertedTable inserted = document.insertTitleAndTable(toOUString(title), columns);
        WriterTable table(uno::Reference<lang::XMultiServiceFactory>(document.model(), uno::UNO_QUERY_THROW), inserted.table,
                          inserted.after, columns);
        table.setHeader(cellsOf(header));
        const Rows texts = rows();
        // The plan needs the font and spacing of the table and the page of the document, so it can
        // only be made once both exist and the texts have been fetched.
        const WordTableLayout layout = WordTableLayout::plan(header, texts, table.fontFamily(), table.fontPoints(),
                                                             pageOf(document, table), singleTableRows_);
        // Turned after pageOf() has measured the page and before the body rows go in.
        document.setLandscape(layout.landscape);
        const WriterTable::Rows body = tableRowsOf(texts);
        progress.setMaximum(int(body.getLength()));
        progress.setPosition(0);
        table.appendRows(body, layout, [&progress](sal_Int32 written) { progress.setPosition(int(written)); });
    }
    document.showStart();
}
