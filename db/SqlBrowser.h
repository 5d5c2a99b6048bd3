#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

// Asks the SQL Server Browser of a host (UDP 1434, [MC-SQLR]) for the TCP port of a named
// instance, resending once a second until a deadline.
class SqlBrowser {
public:
    using Clock = std::chrono::steady_clock;

    // 1434, or VELUNDA_SQL_BROWSER_PORT when set (tests run a Browser of their own).
    static int browserPort();
    // Throws Error when no answer names the instance before the deadline, or it has no TCP port.
    static int instancePort(const QString& host, const QString& instance, Clock::time_point deadline);
    // The instance's TCP port in an SVR_RESP datagram; 0 when the answer does not list it,
    // -1 when it lists it without TCP.
    static int portInResponse(const QByteArray& datagram, const QString& instance);
};
