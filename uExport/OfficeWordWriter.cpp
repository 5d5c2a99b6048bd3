#include "OfficeWordWriter.h"

#include "Error.h"
#include "OfficePipe.h"
#include "OfficeProcess.h"
#include "UnoText.h"
#include "WriterDocument.h"
#include "WriterTable.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <QDeadlineTimer>
#include <QThread>

using namespace css;

namespace {

constexpr int kStartSeconds = 30;  // the longest wait for a starting office
constexpr int kMaxStarts = 4;      // a fresh profile ends the first start and asks for another

uno::Sequence<uno::Any> cellsOf(const QStringList& texts)
{
    uno::Sequence<uno::Any> cells(sal_Int32(texts.size()));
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

} // namespace

std::unique_ptr<OfficeConnection> OfficeWordWriter::connect()
{
    OfficeProcess process;
    process.checkInstalled();
    const rtl::OUString folder = toOUString(process.programFolder());
    if (!unguessablePipe_.isEmpty())
        process.setPipeName(unguessablePipe_);
    try {
        if (auto office = OfficeConnection::tryConnect(toOUString(process.pipeName()), folder))
            return office;
    } catch (const OfficeConnection::ForeignPipe&) {
        // Another user holds the name: an office of our own on a name nobody knows.
        unguessablePipe_ = OfficePipe::unguessableName();
        process.setPipeName(unguessablePipe_);
    }
    const rtl::OUString pipe = toOUString(process.pipeName());
    process.start();
    int starts = 1;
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
            throw Error(QStringLiteral("O LibreOffice não pôde ser usado: o canal %1 não é só deste usuário.")
                            .arg(OfficePipe(process.pipeName()).path()));
        }
        if (deadline.hasExpired())
            throw Error(QStringLiteral("O LibreOffice (%1) não respondeu em %2 segundos. %3")
                            .arg(process.program())
                            .arg(kStartSeconds)
                            .arg(lastError)
                            .trimmed());
        if (process.hasEnded()) {
            if (starts == kMaxStarts)
                throw Error(QStringLiteral("O LibreOffice (%1) terminou logo ao ser iniciado.").arg(process.program()));
            process.start();
            ++starts;
        }
    }
}

void OfficeWordWriter::write(const QString& title, const QStringList& header, bool newDocument,
                             const std::function<Rows()>& rows, ExportProgress& progress)
{
    const auto columns = sal_Int32(header.size());
    // An office that goes away during the export takes its document with it: the export
    // starts once more on a new office.
    for (int attempt = 1;; ++attempt) {
        try {
            if (office_ && !office_->answers())
                office_.reset();
            if (!office_)
                office_ = connect();
            WriterDocument document = WriterDocument::take(office_->desktop(), newDocument);
            document.show();
            document.hideSpellingMarks();
            {
                const WriterDocument::ControllersLock lock(document);
                WriterTable table(document.insertTitleAndTable(toOUString(title), columns), columns);
                table.setHeader(cellsOf(header));
                const WriterTable::Rows body = tableRowsOf(rows());
                progress.setMaximum(int(body.getLength()));
                progress.setPosition(0);
                table.appendRows(body, [&progress](sal_Int32 written) { progress.setPosition(int(written)); });
            }
            document.showStart();
            return;
        } catch (const lang::DisposedException&) {
            office_.reset();
            if (attempt == 2)
                throw Error(QStringLiteral("A conexão com o LibreOffice foi perdida durante a exportação."));
        } catch (const uno::Exception& e) {
            throw Error(QStringLiteral("O LibreOffice Writer recusou a exportação: %1").arg(toQString(e.Message)));
        }
    }
}

extern "C" Q_DECL_EXPORT WordWriter* velunda_make_word_writer()
{
    return new OfficeWordWriter;
}
