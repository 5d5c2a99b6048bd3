#pragma once

#include <QString>
#include <chrono>

// A pre-login alone ([MS-TDS] PRELOGIN, encryption asked for) that tells whether a SQL Server
// can encrypt: the driver says only that the connection failed, for both a server that cannot
// and a certificate it refused.
class PreloginProbe {
public:
    enum class Answer { None, CannotEncrypt, CanEncrypt };
    static Answer ask(const QString& host, int port, std::chrono::steady_clock::time_point deadline);
    // The ENCRYPTION option of a pre-login answer's body; -1 when it has none.
    static int encryptionOption(const QByteArray& body);
};
