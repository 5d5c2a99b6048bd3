/*
 * Opens a SQL Server connection in up to three network steps that share one deadline: asking the
 * Browser for a named instance's port, logging in through OdbcBackend, and probing the server if a
 * login that had to be encrypted fails. Each step works with the time the earlier ones left. The
 * probe's answer only chooses the message; the login is not tried again.
 */
#include "SqlServerLogin.h"

#include "Error.h"
#include "FreeTdsConfig.h"
#include "OdbcBackend.h"
#include "PreloginProbe.h"
#include "SettingError.h"
#include "SqlBrowser.h"

#include <QFileInfo>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// A login time-out of 0 waits for ever on the server, not on the Browser.
constexpr std::chrono::seconds unboundedBrowserWait{15};

// FreeTDS's own text for a connection that broke off before the login was answered.
const QLatin1String brokeOffBeforeLogin("Adaptive Server connection failed");

// Picks the error to report after a failed encrypted login. Both explanations end with the
// driver's own text, and with a probe answer that proves nothing the driver's error goes back
// unchanged.
Error whyEncryptionFailed(const Error& driver, const SqlServerAddress& address, int port, Clock::time_point deadline)
{
    // The probe gets a moment even when the login used up its time.
    const Clock::time_point probeDeadline = std::max(deadline, Clock::now() + std::chrono::milliseconds(500));
    const PreloginProbe::Answer answer = PreloginProbe::ask(address.host, port, probeDeadline);
    if (answer == PreloginProbe::Answer::CannotEncrypt)
        return Error(QStringLiteral("O servidor não oferece a criptografia que a configuração exige (chave "
                                    "'Use Encryption for Data'); o login não foi enviado.\n")
                     + driver.text());
    // A server able to encrypt may still refuse a login for other reasons, so the certificate is
    // blamed only if it was being checked and the driver's text says the connection broke off
    // early.
    if (answer == PreloginProbe::Answer::CanEncrypt && !address.trustServerCertificate
        && driver.text().contains(brokeOffBeforeLogin))
        return Error(QStringLiteral("O certificado do servidor foi recusado: não foi emitido por uma autoridade "
                                    "certificadora confiável (%1) ou não é do nome de servidor indicado na chave "
                                    "'Data Source'; o login não foi enviado.\n")
                         .arg(address.caFile.isEmpty() ? QStringLiteral("as do repositório do sistema")
                                                       : QStringLiteral("a do arquivo da chave 'CA File'"))
                     + driver.text());
    return driver;
}

}  // namespace

std::unique_ptr<Backend> openSqlServer(const ConnectionTarget& target)
{
    const SqlServerAddress& address = *target.sqlServer;
    const Clock::time_point start = Clock::now();
    // With a time-out of 0 this equals the start and is soon past. The Browser then gets its own
    // limit, and the probe its minimum of 500 ms.
    const Clock::time_point deadline = start + std::chrono::seconds(target.loginTimeout);
    int port = address.port;
    // A given port wins over the instance name, and the Browser is not asked.
    if (port == 0 && !address.instance.isEmpty())
        port = SqlBrowser::instancePort(address.host, address.instance,
                                        target.loginTimeout > 0 ? deadline : start + unboundedBrowserWait);

    QString odbc = target.odbc;
    // Declared outside the branch so that the configuration still exists while OdbcBackend
    // connects with a string naming its section.
    std::optional<FreeTdsConfig> config;
    if (address.encryptionRequired && !address.trustServerCertificate) {
        if (!address.caFile.isEmpty() && !(QFileInfo(address.caFile).isFile() && QFileInfo(address.caFile).isReadable()))
            throw SettingError(QStringLiteral("indica na chave 'CA File' um arquivo que não existe ou não pode ser lido"));
        config.emplace(address.host, port, address.caFile);
        odbc += QStringLiteral(";Servername=") + config->section();
    } else {
        odbc += QStringLiteral(";Server=") + address.host;
        if (port > 0)
            odbc += QStringLiteral(";Port=%1").arg(port);
    }

    int loginTimeout = 0;
    if (target.loginTimeout > 0) {
        // Rounded up and kept at 1 or more, since 0 would mean no limit: 2.3 s left gives 3, and
        // an overrun deadline gives 1.
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()).count();
        loginTimeout = int(std::max<decltype(left)>(left, 1));
    }
    try {
        return std::make_unique<OdbcBackend>(odbc, loginTimeout, target.queryTimeout);
    } catch (const SettingError&) {
        throw;  // no fault of the server's
    } catch (const Error& e) {
        if (!address.encryptionRequired)
            throw;
        throw whyEncryptionFailed(e, address, port, deadline);
    }
}
