/*
 * Finds out whether the print server answers, and turns its failures into Errors the user can
 * read. The question put to it is timed, since silence is told from a refusal by how long it took.
 */
#include "PrintSpooler.h"

#include "Error.h"

#include <QElapsedTimer>
#include <QPrinterInfo>
#include <cups/cups.h>
#include <memory>

namespace {

// Zero tells libcups to give up at the timeout instead of waiting on.
int stopWaiting(http_t*, void*)
{
    return 0;
}

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};

}  // namespace

QString PrintSpooler::serverName()
{
    const QString host = QString::fromUtf8(cupsServer());
    // A socket path has no port to show.
    if (host.startsWith(u'/') || ippPort() == IPP_PORT)
        return host;
    return QStringLiteral("%1:%2").arg(host).arg(ippPort());
}

bool PrintSpooler::silent(int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<http_t, HttpClose> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, boundMs, nullptr));
    if (http) {
        httpSetTimeout(http.get(), boundMs / 1000.0, stopWaiting, nullptr);
        if (ipp_t* answer = cupsDoRequest(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")) {
            ippDelete(answer);
            return false;
        }
    }
    return clock.elapsed() >= boundMs;
}

void PrintSpooler::requirePrinter()
{
    if (silent())
        throw Error(QStringLiteral("O servidor de impressão não respondeu. Servidor: \"%1\"").arg(serverName()));
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora está instalada. Para guardar o relatório, use \"Salvar PDF\"."));
}

void PrintSpooler::checkJob(const QString& printerName)
{
    // Statuses up to this one are successes. libcups keeps just the latest status, so another
    // request made in between would hide the job's.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    throw Error(QStringLiteral("A impressora \"%1\" não recebeu o trabalho: %2")
                    .arg(printerName, QString::fromUtf8(cupsLastErrorString())));
}
