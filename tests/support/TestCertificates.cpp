/*
 * Generates a throwaway CA and three server certificates with the openssl program: two signed by
 * the CA for different hosts, and one self-signed. All the work happens in the constructor, in
 * order, since signing needs the CA's key and certificate. shared() keeps one set for the whole
 * process, because generating the keys is slow.
 */
#include "TestCertificates.h"

#include "Error.h"

#include <QFile>
#include <QProcess>

TestCertificates::TestCertificates()
{
    if (!dir_.isValid())
        throw Error(QStringLiteral("no temporary folder for the certificates"));
    // -nodes leaves the private key unencrypted, so openssl does not stop to ask for a passphrase.
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Escola Velunda CA"), QStringLiteral("-keyout"), path(QStringLiteral("ca.key")),
             QStringLiteral("-out"), caFile()});
    // Both come from the same CA, so a client connecting to localhost can reject the second for
    // its name alone.
    const struct {
        Server server;
        const char* host;
        const char* names;
    } signedOnes[] = {{Server::SignedForLocalhost, "localhost", "DNS:localhost,IP:127.0.0.1"},
                      {Server::SignedForOtherHost, "outro.escola.example", "DNS:outro.escola.example"}};
    for (const auto& s : signedOnes) {
        const QString csr = path(name(s.server) + QStringLiteral(".csr"));
        const QString extensions = path(name(s.server) + QStringLiteral(".ext"));
        QFile ext(extensions);
        if (!ext.open(QIODevice::WriteOnly) || ext.write(QByteArray("subjectAltName=") + s.names + '\n') < 0)
            throw Error(QStringLiteral("cannot write %1").arg(extensions));
        // Closing flushes the text to disk before openssl, a separate process, reads it.
        ext.close();
        openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                 QStringLiteral("-subj"), QStringLiteral("/CN=") + QLatin1String(s.host), QStringLiteral("-keyout"),
                 key(s.server), QStringLiteral("-out"), csr});
        // The alternative names are handed over at signing through -extfile, as the request does
        // not contain them. -CAcreateserial makes the CA's serial number file if there is none
        // yet.
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"), caFile(),
                 QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions,
                 QStringLiteral("-out"), certificate(s.server)});
    }
    // Carries the same names as the CA-signed localhost certificate, so what sets it apart for a
    // client is the missing CA signature.
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"), key(Server::SelfSigned),
             QStringLiteral("-out"), certificate(Server::SelfSigned)});
}

const TestCertificates& TestCertificates::shared()
{
    // Built on the first call. If the constructor throws, the next call tries again.
    static const TestCertificates certificates;
    return certificates;
}

QString TestCertificates::name(Server s)
{
    switch (s) {
    case Server::SignedForLocalhost:
        return QStringLiteral("localhost");
    case Server::SignedForOtherHost:
        return QStringLiteral("other-host");
    case Server::SelfSigned:
        // Leaves the switch for the final return, so every path returns a name and no default
        // label hides a new enumerator from compiler warnings.
        break;
    }
    return QStringLiteral("self-signed");
}

void TestCertificates::openssl(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VELUNDA_OPENSSL), arguments);
    // Covers a failed start, a run over 60 s, a crash and a non-zero exit code; merged channels
    // put openssl's own error text into the message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(
            QStringLiteral("openssl %1 failed: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll())));
}
