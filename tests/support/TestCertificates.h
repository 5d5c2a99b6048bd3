#pragma once

#include <QString>
#include <QTemporaryDir>

// Certificates made with openssl for the TLS tests, in a folder of their own: a school CA, a
// server certificate it signed for localhost and 127.0.0.1, one it signed for another host,
// and a self-signed one for localhost. Throws Error when openssl fails.
class TestCertificates {
public:
    enum class Server { SignedForLocalhost, SignedForOtherHost, SelfSigned };

    TestCertificates();
    // Made once for the test program.
    static const TestCertificates& shared();

    QString caFile() const { return path(QStringLiteral("ca.pem")); }
    QString certificate(Server s) const { return path(name(s) + QStringLiteral(".pem")); }
    QString key(Server s) const { return path(name(s) + QStringLiteral(".key")); }

private:
    static QString name(Server s);
    QString path(const QString& file) const { return dir_.filePath(file); }
    void openssl(const QStringList& arguments) const;

    QTemporaryDir dir_;
};
